import { create } from 'zustand';
import { FALLOS_DEL_LLAVERO, tipoDeError, tipoDeErrorDeSesion } from '../errores';
import { traducir } from '../idioma';
import { escuchar, invocar } from '../puente';
import type { Persona, TextosDeVuelta } from '../registros';
import { cuentaForzada, forzarCuenta, olvidarCuentaForzada } from './cuentaForzada';
import { crearReintentoEscalonado } from './reintento';
import { tomarSesionAdelantada } from './sesionAdelantada';

export type { Persona } from '../registros';

/**
 * `sinPanel`: a stored session could not be resumed because the panel did not answer, or this
 * computer's clock is too far from the panel's to use what it answered; the person is not
 * signed out, and the store asks again by itself.
 */
export type EstadoDeSesion =
  'arrancando' | 'fuera' | 'entrando' | 'dentro' | 'bloqueada' | 'sinPanel';

export { ESPERAS_DE_REINTENTO_MS } from './reintento';

/** The error of a sign-out whose stored session the native side could not delete yet. */
export const SALIDA_INCOMPLETA = 'salida';
/** The same, when not even the note that keeps the next start from resuming it was written. */
export const SALIDA_SIN_MARCA = 'salidaSinMarca';
/** The same, with the note written, when the keyring is locked: unlocking it is the way on. */
export const SALIDA_LLAVERO_CERRADO = 'salidaLlaveroCerrado';
/** The errors of a sign-out that did not finish, which a new sign-out may finish. */
export const SALIDAS_INCOMPLETAS: ReadonlySet<string> = new Set([
  SALIDA_INCOMPLETA,
  SALIDA_SIN_MARCA,
  SALIDA_LLAVERO_CERRADO,
]);

/**
 * The kinds of a stored session that the panel did not give back yet: it is asked again. A
 * wrong clock ("reloj") is one: the session works again once the person puts the clock right.
 */
const PANEL_SIN_RESPUESTA = new Set(['red', 'panel', 'timeout', 'reloj']);

export type ResultadoDeReautenticar = 'ok' | 'otra' | 'cancelado' | 'error';

export interface AlmacenDeSesion {
  estado: EstadoDeSesion;
  persona: Persona | null;
  /** Error kind of the last failed session step, or the reason of a session notice. */
  error: string | null;
  /** The product named by a session notice ("" when the native side does not know it). */
  detalle: string | null;
  /**
   * `automatica`: asked by the interface by itself (a retry, or told that a session ended), not
   * by the person, so the native side never brings the keyring's prompt to unlock it.
   */
  recuperar(automatica?: boolean): Promise<void>;
  /** Asks again now for a session that could not be resumed. */
  reintentar(): Promise<void>;
  /**
   * Repeats the step that the secret store failed (reading the stored session, or a sign-in),
   * once the person has started or unlocked it.
   */
  reintentarElLlavero(): Promise<void>;
  entrar(otraCuenta?: boolean): Promise<void>;
  reautenticar(): Promise<ResultadoDeReautenticar>;
  cancelar(): Promise<void>;
  desbloquear(): Promise<void>;
  salir(): Promise<void>;
}

/** The page the browser shows when it comes back, in the language of the moment. */
function textosDeVuelta(): TextosDeVuelta {
  return {
    titulo: traducir('login.vuelta.titulo'),
    cuerpo: traducir('login.vuelta.cuerpo'),
    error: traducir('login.vuelta.error'),
  };
}

/** Same account: the addresses agree trimmed and in lower case; an unknown first one never does. */
export function mismoCorreo(anterior: string | null | undefined, nuevo: string): boolean {
  const a = anterior?.trim().toLowerCase() ?? '';
  return a !== '' && a === nuevo.trim().toLowerCase();
}

/**
 * Who is signed in, and the steps that change it. Every action catches its own failures and
 * ends in one of the states; the screens only read them.
 */
export function crearAlmacenDeSesion() {
  const reintento = crearReintentoEscalonado();
  const anularReintento = reintento.anular;

  return create<AlmacenDeSesion>()((set, get) => {
    // Only the panel's refusal of the token signs out (the native side then answers null): any
    // other failure leaves the stored session in place, so it is asked for again, less often
    // each time, for as long as nothing else changed the session meanwhile.
    const sinPanel = (tipo: string) => {
      set({ estado: 'sinPanel', error: tipo });
      reintento.programar(() => {
        if (get().estado === 'sinPanel') void get().recuperar(true);
      });
    };
    // A session that ends mid-run is asked about twice at once (its event, and the product list
    // it refused): the notice, handed out once, goes to one of the two questions, and the other
    // must not wipe it. A question asked after both are done shows no message.
    let preguntas = 0;
    let avisoDeLasPreguntas: Pick<AlmacenDeSesion, 'error' | 'detalle'> | null = null;
    // The step that met the secret store's failure shown now.
    let pasoDelLlavero = () => get().reintentar();

    const preguntar = async (automatica: boolean) => {
      anularReintento();
      let persona: Persona | null;
      try {
        persona = await (tomarSesionAdelantada() ??
          invocar('sesion_actual', automatica ? { automatica } : {}));
      } catch (rechazo) {
        const tipo = tipoDeErrorDeSesion(rechazo);
        if (tipo === 'bloqueada') {
          set({ persona: null, estado: 'bloqueada', error: null });
          // The verification prompt opens without waiting for a click.
          void get().desbloquear();
        } else if (PANEL_SIN_RESPUESTA.has(tipo)) {
          sinPanel(tipo);
        } else {
          // Nothing stored can be resumed (the secret store cannot be read, for one): the
          // welcome screen says what failed, and signing in is the way on.
          if (FALLOS_DEL_LLAVERO.has(tipo)) pasoDelLlavero = () => get().reintentar();
          set({ persona: null, estado: 'fuera', error: tipo, detalle: null });
        }
        return;
      }
      reintento.reiniciar();
      if (persona) {
        set({ persona, estado: 'dentro', error: null, detalle: null });
        return;
      }
      set({ persona: null, estado: 'fuera', error: null, detalle: null, ...avisoDeLasPreguntas });
      // The native side hands a notice out once; a failure counts as none.
      const aviso = await invocar('aviso_de_sesion', {}).catch(() => null);
      if (aviso) {
        avisoDeLasPreguntas = { error: aviso.motivo, detalle: aviso.nombre };
        set(avisoDeLasPreguntas);
      }
    };

    return {
      estado: 'arrancando',
      persona: null,
      error: null,
      detalle: null,

      async recuperar(automatica = false) {
        preguntas += 1;
        try {
          await preguntar(automatica);
        } finally {
          preguntas -= 1;
          if (preguntas === 0) avisoDeLasPreguntas = null;
        }
      },

      async reintentar() {
        reintento.reiniciar();
        await get().recuperar();
      },

      async reintentarElLlavero() {
        await pasoDelLlavero();
      },

      async entrar(otraCuenta = false) {
        if (get().estado === 'entrando') return;
        anularReintento();
        const pedirCuenta = otraCuenta || cuentaForzada();
        // From the lock screen, a sign-in that does not end signed in goes back to it.
        const bloqueo = get().estado === 'bloqueada' ? { error: get().error } : null;
        set({ estado: 'entrando', error: null });
        try {
          const persona = await invocar('login_quenlora', {
            textos: textosDeVuelta(),
            otraCuenta: pedirCuenta,
          });
          olvidarCuentaForzada();
          set({ persona, estado: 'dentro' });
        } catch (rechazo) {
          const tipo = tipoDeErrorDeSesion(rechazo);
          if (FALLOS_DEL_LLAVERO.has(tipo)) pasoDelLlavero = () => get().entrar(otraCuenta);
          if (bloqueo) {
            set({
              persona: null,
              estado: 'bloqueada',
              error: tipo === 'cancelado' ? bloqueo.error : tipo,
            });
            return;
          }
          set({ persona: null, estado: 'fuera', error: tipo === 'cancelado' ? null : tipo });
        }
      },

      async reautenticar() {
        const anterior = get().persona?.email;
        try {
          const persona = await invocar('login_quenlora', {
            textos: textosDeVuelta(),
            otraCuenta: true,
          });
          // The native side is now signed in as whoever answered.
          set({ persona });
          return mismoCorreo(anterior, persona.email) ? 'ok' : 'otra';
        } catch (rechazo) {
          return tipoDeError(rechazo) === 'cancelado' ? 'cancelado' : 'error';
        }
      },

      async cancelar() {
        await invocar('cancelar_login', {}).catch(() => {});
      },

      async desbloquear() {
        set({ error: null });
        try {
          const persona = await invocar('desbloquear', { mensaje: traducir('bloqueo.mensaje') });
          set(persona ? { persona, estado: 'dentro' } : { persona: null, estado: 'fuera' });
        } catch (rechazo) {
          const tipo = tipoDeErrorDeSesion(rechazo);
          // A refused or cancelled verification keeps the lock screen, whose button tries again;
          // one that cannot be shown keeps it too, saying so and offering the browser instead,
          // and so does a secret store that cannot give the stored session.
          if (tipo === 'bloqueada' || tipo === 'cancelado')
            set({ estado: 'bloqueada', error: null });
          else if (tipo === 'sin_verificacion' || FALLOS_DEL_LLAVERO.has(tipo))
            set({ estado: 'bloqueada', error: tipo });
          // Verified, but the renewal did not get through: the session is still there.
          else sinPanel(tipo);
        }
      },

      async salir() {
        anularReintento();
        // "salida-sin-marca" of this attempt, which may come before or after its answer, is the
        // only thing that may set it again.
        set({ error: null });
        // The native side has forgotten the person either way; a failure means the stored
        // session is not deleted yet (it will not be resumed), which the person is told, with a
        // way to try again.
        let tipo = 'interno';
        const hecha = await invocar('cerrar_sesion', {}).then(
          () => true,
          (rechazo: unknown) => {
            tipo = tipoDeErrorDeSesion(rechazo);
            return false;
          },
        );
        // Only after the native clean-up, which clears this page's storage too.
        forzarCuenta();
        const sinMarca = get().error === SALIDA_SIN_MARCA;
        // Without the note the person must hear that the session may reopen, whatever the cause.
        const incompleta = sinMarca
          ? SALIDA_SIN_MARCA
          : tipo === 'llaveroCerrado'
            ? SALIDA_LLAVERO_CERRADO
            : SALIDA_INCOMPLETA;
        set({ persona: null, estado: 'fuera', error: hecha ? null : incompleta, detalle: null });
      },
    };
  });
}

export type AlmacenSesion = ReturnType<typeof crearAlmacenDeSesion>;

/**
 * Follows "salida-sin-marca" for the whole run: a failed sign-out then says that the session
 * may reopen at the next start, never that it will not.
 */
export function registrarSalidaSinMarca(almacen: AlmacenSesion): void {
  escuchar('salida-sin-marca', () => almacen.setState({ error: SALIDA_SIN_MARCA })).catch(() => {});
}

/**
 * Follows "salida-terminada" for the whole run: the native side deleted by itself, later, what a
 * sign-out had left, so the welcome screen stops asking the person to finish it.
 */
export function registrarSalidaTerminada(almacen: AlmacenSesion): void {
  escuchar('salida-terminada', () => {
    if (SALIDAS_INCOMPLETAS.has(almacen.getState().error ?? '')) almacen.setState({ error: null });
  }).catch(() => {});
}

export const useSesion = crearAlmacenDeSesion();
