import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { TFunction } from 'i18next';
import { crearTraducciones } from '../idioma';
import { fijarTransporte } from '../puente';
import { crearTransporteFalso, vaciarCola, type TransporteFalso } from '../pruebas/transporteFalso';
import { mensajeDeSesion } from '../sesion/mensajeDeSesion';
import { tablas } from '../traducciones';
import {
  crearAlmacenDeSesion,
  ESPERAS_DE_REINTENTO_MS,
  registrarSalidaSinMarca,
  registrarSalidaTerminada,
  SALIDA_SIN_MARCA,
  type AlmacenDeSesion,
} from './sesion';
import { adelantarSesion } from './sesionAdelantada';

const ANA = { email: 'ana@quenlora.example', nombre: 'Ana Ruiz' };
const LUIS = { email: 'luis@quenlora.example', nombre: null };
const error = (kind: string) => ({ kind, message: 'detalle interno' });
/** A secret-store failure as the native side answers it with no Secret Service at all. */
const FALLO_DEL_LLAVERO = {
  kind: 'interno',
  message:
    'error interno: llavero: ningún almacén de secretos responde en este escritorio (…): ' +
    'The name org.freedesktop.secrets was not provided by any .service files',
  cause: 'sin_almacen',
};
/** The same when the store answered but its collection stays locked (its prompt dismissed). */
const LLAVERO_CERRADO = {
  kind: 'interno',
  message:
    'error interno: llavero: el almacén de secretos está bloqueado o rechazó la operación (…): ' +
    'la entrada sigue bloqueada (…)',
  cause: 'almacen_cerrado',
};
const FORZAR = 'qrl.forzarCuenta';

let falso: TransporteFalso;
let t: TFunction;
beforeAll(() => {
  t = crearTraducciones('es', tablas).t;
});
beforeEach(() => {
  falso = crearTransporteFalso();
  fijarTransporte(falso);
  localStorage.clear();
});

/** Answers for the commands of one case: a value, or `{ rechazo }` to reject with it. */
type Respuestas = Record<string, unknown>;
function contestar(respuestas: Respuestas) {
  for (const [orden, respuesta] of Object.entries(respuestas)) {
    falso.automaticas.set(orden, () => {
      if (respuesta !== null && typeof respuesta === 'object' && 'rechazo' in respuesta)
        throw respuesta.rechazo;
      return respuesta;
    });
  }
}

type Accion = (s: AlmacenDeSesion) => Promise<unknown>;
type Estado = Pick<AlmacenDeSesion, 'estado' | 'persona' | 'error' | 'detalle'>;

const recuperar: Accion = (s) => s.recuperar();
const entrar: Accion = (s) => s.entrar();
const desbloquear: Accion = (s) => s.desbloquear();
const salir: Accion = (s) => s.salir();

describe('tabla de transiciones de la sesión', () => {
  const FUERA: Estado = { estado: 'fuera', persona: null, error: null, detalle: null };
  const DENTRO: Estado = { estado: 'dentro', persona: ANA, error: null, detalle: null };
  const casos: [string, Partial<Estado>, Accion, Respuestas, Partial<Estado>, string[]][] = [
    ['arrancando → persona', {}, recuperar, { sesion_actual: ANA }, DENTRO, ['sesion_actual']],
    [
      'arrancando → nadie, sin aviso',
      {},
      recuperar,
      { sesion_actual: null, aviso_de_sesion: null },
      FUERA,
      ['sesion_actual', 'aviso_de_sesion'],
    ],
    [
      'arrancando → nadie, aviso de reentrada',
      {},
      recuperar,
      { sesion_actual: null, aviso_de_sesion: { motivo: 'reentrada', nombre: 'CRM' } },
      { ...FUERA, error: 'reentrada', detalle: 'CRM' },
      ['sesion_actual', 'aviso_de_sesion'],
    ],
    [
      'arrancando → nadie, el aviso falla',
      {},
      recuperar,
      { sesion_actual: null, aviso_de_sesion: { rechazo: error('interno') } },
      FUERA,
      ['sesion_actual', 'aviso_de_sesion'],
    ],
    [
      'arrancando → bloqueada, la verificación se cancela',
      {},
      recuperar,
      {
        sesion_actual: { rechazo: error('bloqueada') },
        desbloquear: { rechazo: error('cancelado') },
      },
      { estado: 'bloqueada', persona: null, error: null },
      ['sesion_actual', 'desbloquear'],
    ],
    [
      'arrancando → sin red: no es salir',
      {},
      recuperar,
      { sesion_actual: { rechazo: error('red') } },
      { estado: 'sinPanel', error: 'red' },
      ['sesion_actual'],
    ],
    [
      'arrancando → el llavero no responde: bienvenida con su error, sin bloqueo',
      {},
      recuperar,
      { sesion_actual: { rechazo: FALLO_DEL_LLAVERO } },
      { ...FUERA, error: 'llavero' },
      ['sesion_actual'],
    ],
    [
      'arrancando → el llavero sigue bloqueado: bienvenida con su causa, que no es la de ninguno',
      {},
      recuperar,
      { sesion_actual: { rechazo: LLAVERO_CERRADO } },
      { ...FUERA, error: 'llaveroCerrado' },
      ['sesion_actual'],
    ],
    [
      'arrancando → otro fallo interno: bienvenida con el error, sin bloqueo',
      {},
      recuperar,
      { sesion_actual: { rechazo: error('interno') } },
      { ...FUERA, error: 'interno' },
      ['sesion_actual'],
    ],
    [
      'arrancando → el panel falla: no es salir',
      {},
      recuperar,
      { sesion_actual: { rechazo: error('panel') } },
      { estado: 'sinPanel', error: 'panel' },
      ['sesion_actual'],
    ],
    [
      'arrancando → el reloj del equipo está mal: no es salir',
      {},
      recuperar,
      { sesion_actual: { rechazo: error('reloj') } },
      { estado: 'sinPanel', error: 'reloj' },
      ['sesion_actual'],
    ],
    [
      'una persona que ya estaba dentro y caduca',
      DENTRO,
      recuperar,
      { sesion_actual: null, aviso_de_sesion: { motivo: 'caducada', nombre: '' } },
      { ...FUERA, error: 'caducada', detalle: '' },
      ['sesion_actual', 'aviso_de_sesion'],
    ],
    [
      'fuera → entrar',
      { estado: 'fuera', error: 'red' },
      entrar,
      { login_quenlora: ANA },
      { estado: 'dentro', persona: ANA, error: null },
      ['login_quenlora'],
    ],
    [
      'fuera → entrar, se agota la espera',
      { estado: 'fuera' },
      entrar,
      { login_quenlora: { rechazo: error('timeout') } },
      { estado: 'fuera', error: 'timeout' },
      ['login_quenlora'],
    ],
    [
      'fuera → entrar, el llavero no guarda la sesión',
      { estado: 'fuera' },
      entrar,
      { login_quenlora: { rechazo: FALLO_DEL_LLAVERO } },
      { estado: 'fuera', error: 'llavero' },
      ['login_quenlora'],
    ],
    [
      'fuera → entrar, el llavero bloqueado no guarda la sesión',
      { estado: 'fuera' },
      entrar,
      { login_quenlora: { rechazo: LLAVERO_CERRADO } },
      { estado: 'fuera', error: 'llaveroCerrado' },
      ['login_quenlora'],
    ],
    [
      'fuera → entrar, el navegador no se abre y se dice',
      { estado: 'fuera' },
      entrar,
      {
        login_quenlora: {
          rechazo: {
            kind: 'interno',
            message: 'error interno: no se pudo abrir el navegador: Operation not supported',
            cause: 'navegador',
          },
        },
      },
      { estado: 'fuera', error: 'navegador' },
      ['login_quenlora'],
    ],
    [
      'fuera → entrar, cancelado no deja mensaje',
      { estado: 'fuera', error: 'red' },
      entrar,
      { login_quenlora: { rechazo: error('cancelado') } },
      { estado: 'fuera', error: null },
      ['login_quenlora'],
    ],
    [
      'bloqueada → desbloqueada con persona',
      { estado: 'bloqueada' },
      desbloquear,
      { desbloquear: ANA },
      { estado: 'dentro', persona: ANA },
      ['desbloquear'],
    ],
    [
      'bloqueada → sin sesión que renovar',
      { estado: 'bloqueada' },
      desbloquear,
      { desbloquear: null },
      { estado: 'fuera', persona: null, error: null },
      ['desbloquear'],
    ],
    [
      'bloqueada → verificación rechazada',
      { estado: 'bloqueada' },
      desbloquear,
      { desbloquear: { rechazo: error('bloqueada') } },
      { estado: 'bloqueada', error: null },
      ['desbloquear'],
    ],
    [
      'bloqueada → la renovación falla en la red',
      { estado: 'bloqueada' },
      desbloquear,
      { desbloquear: { rechazo: error('red') } },
      { estado: 'sinPanel', error: 'red' },
      ['desbloquear'],
    ],
    [
      'bloqueada → verificada, pero el llavero sigue bloqueado: sigue bloqueada y lo dice',
      { estado: 'bloqueada' },
      desbloquear,
      { desbloquear: { rechazo: LLAVERO_CERRADO } },
      { estado: 'bloqueada', persona: null, error: 'llaveroCerrado' },
      ['desbloquear'],
    ],
    [
      'bloqueada → verificada, pero ningún llavero responde: sigue bloqueada y lo dice',
      { estado: 'bloqueada' },
      desbloquear,
      { desbloquear: { rechazo: FALLO_DEL_LLAVERO } },
      { estado: 'bloqueada', persona: null, error: 'llavero' },
      ['desbloquear'],
    ],
    [
      'bloqueada → la verificación no se puede mostrar: sigue bloqueada y lo dice',
      { estado: 'bloqueada' },
      desbloquear,
      { desbloquear: { rechazo: error('sin_verificacion') } },
      { estado: 'bloqueada', persona: null, error: 'sin_verificacion' },
      ['desbloquear'],
    ],
    [
      'bloqueada sin verificación → entrar de nuevo en el navegador',
      { estado: 'bloqueada', error: 'sin_verificacion' },
      (s) => s.entrar(true),
      { login_quenlora: ANA },
      { estado: 'dentro', persona: ANA, error: null },
      ['login_quenlora'],
    ],
    [
      'bloqueada sin verificación → entrar cancelado vuelve al bloqueo tal como estaba',
      { estado: 'bloqueada', error: 'sin_verificacion' },
      (s) => s.entrar(true),
      { login_quenlora: { rechazo: error('cancelado') } },
      { estado: 'bloqueada', persona: null, error: 'sin_verificacion' },
      ['login_quenlora'],
    ],
    [
      'bloqueada → entrar sin autenticación reciente: sigue bloqueada y lo dice',
      { estado: 'bloqueada', error: 'sin_verificacion' },
      (s) => s.entrar(true),
      { login_quenlora: { rechazo: error('bloqueada') } },
      { estado: 'bloqueada', persona: null, error: 'bloqueada' },
      ['login_quenlora'],
    ],
    [
      'bloqueada → entrar, se agota la espera: vuelve al bloqueo con el motivo',
      { estado: 'bloqueada' },
      (s) => s.entrar(true),
      { login_quenlora: { rechazo: error('timeout') } },
      { estado: 'bloqueada', persona: null, error: 'timeout' },
      ['login_quenlora'],
    ],
    [
      'bloqueada → otra cuenta',
      { estado: 'bloqueada' },
      salir,
      { cerrar_sesion: null },
      { estado: 'fuera', persona: null, error: null },
      ['cerrar_sesion'],
    ],
    [
      'dentro → salir, cerrar_sesion falla y se dice',
      DENTRO,
      salir,
      { cerrar_sesion: { rechazo: error('interno') } },
      { estado: 'fuera', persona: null, error: 'salida' },
      ['cerrar_sesion'],
    ],
    [
      'dentro → salir, el llavero bloqueado no borra la sesión y se dice',
      DENTRO,
      salir,
      { cerrar_sesion: { rechazo: LLAVERO_CERRADO } },
      { estado: 'fuera', persona: null, error: 'salidaLlaveroCerrado' },
      ['cerrar_sesion'],
    ],
    [
      'fuera tras una salida incompleta → salir de nuevo',
      { estado: 'fuera', error: 'salida' },
      salir,
      { cerrar_sesion: null },
      FUERA,
      ['cerrar_sesion'],
    ],
  ];

  it.each(casos)('%s', async (_nombre, inicial, accion, respuestas, esperado, ordenes) => {
    const sesion = crearAlmacenDeSesion();
    sesion.setState(inicial);
    contestar(respuestas);
    await accion(sesion.getState());
    await vaciarCola();
    expect(sesion.getState()).toMatchObject(esperado);
    expect(falso.llamadas.map((l) => l.comando)).toEqual(ordenes);
  });
});

describe('la sesión pedida desde el script de entrada', () => {
  it.each([
    ['una persona', ANA, { estado: 'dentro', persona: ANA }, ['sesion_actual']],
    ['nadie', null, { estado: 'fuera', persona: null }, ['sesion_actual', 'aviso_de_sesion']],
    [
      'bloqueada, aunque nadie esperase aún el rechazo',
      { rechazo: error('bloqueada') },
      { estado: 'bloqueada' },
      ['sesion_actual', 'desbloquear'],
    ],
  ])(
    'el primer recuperar toma su respuesta sin volver a pedirla: %s',
    async (_nombre, respuesta, esperado, ordenes) => {
      contestar({
        sesion_actual: respuesta,
        aviso_de_sesion: null,
        desbloquear: { rechazo: error('cancelado') },
      });
      adelantarSesion();
      await vaciarCola();
      const sesion = crearAlmacenDeSesion();
      expect(sesion.getState().estado).toBe('arrancando');
      await sesion.getState().recuperar();
      await vaciarCola();
      expect(sesion.getState()).toMatchObject(esperado);
      expect(falso.llamadas.map((l) => l.comando)).toEqual(ordenes);
    },
  );

  it('la respuesta se toma una vez: el siguiente recuperar pregunta de nuevo', async () => {
    contestar({ sesion_actual: ANA });
    adelantarSesion();
    const sesion = crearAlmacenDeSesion();
    await sesion.getState().recuperar();
    contestar({ sesion_actual: null, aviso_de_sesion: null });
    await sesion.getState().recuperar();
    expect(sesion.getState().estado).toBe('fuera');
    expect(falso.de('sesion_actual')).toHaveLength(2);
  });
});

describe('una sesión que no se pudo recuperar', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  /** `sesion_actual` answers each call with the next of `respuestas`. */
  function enOrden(respuestas: unknown[]) {
    let i = 0;
    falso.automaticas.set('sesion_actual', () => {
      const r = respuestas[Math.min(i++, respuestas.length - 1)];
      if (r !== null && typeof r === 'object' && 'rechazo' in r) throw r.rechazo;
      return r;
    });
  }

  it('se vuelve a pedir sola, cada vez más espaciada, hasta que el panel responde', async () => {
    enOrden([
      { rechazo: error('panel') },
      { rechazo: error('red') },
      { rechazo: error('red') },
      ANA,
    ]);
    const sesion = crearAlmacenDeSesion();
    await sesion.getState().recuperar();
    expect(sesion.getState()).toMatchObject({ estado: 'sinPanel', error: 'panel' });
    for (const [i, espera] of ESPERAS_DE_REINTENTO_MS.slice(0, 3).entries()) {
      await vi.advanceTimersByTimeAsync(espera - 1);
      expect(falso.de('sesion_actual')).toHaveLength(i + 1);
      await vi.advanceTimersByTimeAsync(1);
      await vaciarCola();
      expect(falso.de('sesion_actual')).toHaveLength(i + 2);
    }
    expect(sesion.getState()).toMatchObject({ estado: 'dentro', persona: ANA, error: null });
    await vi.advanceTimersByTimeAsync(120_000);
    expect(falso.de('sesion_actual')).toHaveLength(4);
  });

  it('con el reloj del equipo mal lo dice y, cuando se corrige, la sesión vuelve sola', async () => {
    enOrden([{ rechazo: error('reloj') }, { rechazo: error('reloj') }, ANA]);
    const sesion = crearAlmacenDeSesion();
    await sesion.getState().recuperar();
    expect(sesion.getState()).toMatchObject({ estado: 'sinPanel', error: 'reloj' });
    expect(mensajeDeSesion(t, sesion.getState().error, null)).toBe(
      'La fecha u hora de este equipo no es correcta. Corrígela en los ajustes del sistema.',
    );
    for (const espera of ESPERAS_DE_REINTENTO_MS.slice(0, 2)) {
      await vi.advanceTimersByTimeAsync(espera);
      await vaciarCola();
    }
    expect(falso.de('sesion_actual')).toHaveLength(3);
    expect(sesion.getState()).toMatchObject({ estado: 'dentro', persona: ANA, error: null });
  });

  it('la espera no pasa de la última y el botón pregunta al momento', async () => {
    enOrden([{ rechazo: error('red') }]);
    const sesion = crearAlmacenDeSesion();
    await sesion.getState().recuperar();
    await vi.advanceTimersByTimeAsync(ESPERAS_DE_REINTENTO_MS.reduce((a, b) => a + b, 0));
    const llamadas = falso.de('sesion_actual').length;
    expect(llamadas).toBe(ESPERAS_DE_REINTENTO_MS.length + 1);
    await vi.advanceTimersByTimeAsync(ESPERAS_DE_REINTENTO_MS.at(-1)!);
    expect(falso.de('sesion_actual')).toHaveLength(llamadas + 1);
    await sesion.getState().reintentar();
    expect(falso.de('sesion_actual')).toHaveLength(llamadas + 2);
    // The button starts the waits over.
    await vi.advanceTimersByTimeAsync(ESPERAS_DE_REINTENTO_MS[0]);
    expect(falso.de('sesion_actual')).toHaveLength(llamadas + 3);
  });

  it('un token rechazado por el panel sí es salir, y ya no se pregunta más', async () => {
    enOrden([{ rechazo: error('red') }, null]);
    contestar({ aviso_de_sesion: null });
    const sesion = crearAlmacenDeSesion();
    await sesion.getState().recuperar();
    await vi.advanceTimersByTimeAsync(ESPERAS_DE_REINTENTO_MS[0]);
    await vaciarCola();
    expect(sesion.getState()).toMatchObject({ estado: 'fuera', error: null });
    await vi.advanceTimersByTimeAsync(120_000);
    expect(falso.de('sesion_actual')).toHaveLength(2);
  });

  it('sus reintentos solos se piden como automáticos y, con el llavero bloqueado, esperan al clic', async () => {
    enOrden([{ rechazo: error('panel') }, { rechazo: LLAVERO_CERRADO }, ANA]);
    const pedidas = () => falso.de('sesion_actual').map((l) => l.argumentos);
    const sesion = crearAlmacenDeSesion();
    await sesion.getState().recuperar();
    await vi.advanceTimersByTimeAsync(ESPERAS_DE_REINTENTO_MS[0]);
    await vaciarCola();
    // The retry by itself: the native side never prompts for it, and says the keyring is locked.
    expect(pedidas()).toEqual([{}, { automatica: true }]);
    expect(sesion.getState()).toMatchObject({ estado: 'fuera', error: 'llaveroCerrado' });
    await vi.advanceTimersByTimeAsync(120_000);
    expect(pedidas()).toHaveLength(2);

    // The person's click asks as the person, so the native side may prompt.
    await sesion.getState().reintentarElLlavero();
    await vaciarCola();
    expect(pedidas()).toEqual([{}, { automatica: true }, {}]);
    expect(sesion.getState()).toMatchObject({ estado: 'dentro', persona: ANA, error: null });
  });

  it('entrar con otra cuenta mientras tanto detiene los reintentos', async () => {
    enOrden([{ rechazo: error('red') }]);
    contestar({ login_quenlora: LUIS });
    const sesion = crearAlmacenDeSesion();
    await sesion.getState().recuperar();
    await sesion.getState().entrar(true);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(falso.de('sesion_actual')).toHaveLength(1);
    expect(sesion.getState()).toMatchObject({ estado: 'dentro', persona: LUIS });
  });
});

describe('entrar y salir', () => {
  it('lleva los textos de vuelta y la verificación su mensaje, en el idioma de la página', async () => {
    const sesion = crearAlmacenDeSesion();
    contestar({ login_quenlora: ANA, desbloquear: null });
    await sesion.getState().entrar();
    await sesion.getState().desbloquear();
    expect(falso.de('login_quenlora')[0].argumentos).toEqual({
      textos: {
        titulo: 'Ya puedes volver a Quenlora',
        cuerpo: 'Puedes cerrar esta pestaña.',
        error: 'No se pudo entrar. Vuelve a Quenlora e inténtalo de nuevo.',
      },
      otraCuenta: false,
    });
    expect(falso.de('desbloquear')[0].argumentos).toEqual({
      mensaje: 'Verifica que eres tú para abrir Quenlora',
    });
  });

  it('mientras una entrada espera al navegador, otra no hace nada; cancelar la termina sin mensaje', async () => {
    const sesion = crearAlmacenDeSesion();
    sesion.setState({ estado: 'fuera' });
    void sesion.getState().entrar();
    void sesion.getState().entrar(true);
    expect(sesion.getState().estado).toBe('entrando');
    expect(falso.de('login_quenlora')).toHaveLength(1);
    falso.automaticas.set('cancelar_login', () => {
      falso.pendiente('login_quenlora').rechazar(error('cancelado'));
      return null;
    });
    await sesion.getState().cancelar();
    await vaciarCola();
    expect(sesion.getState()).toMatchObject({ estado: 'fuera', error: null });
  });

  it('una sesión que acaba se pregunta dos veces a la vez, y la segunda no borra el aviso de la primera', async () => {
    const sesion = crearAlmacenDeSesion();
    sesion.setState({ estado: 'dentro', persona: ANA });
    // "sesion-caducada" and the product list it refused, each asking who is signed in.
    const preguntas = [sesion.getState().recuperar(), sesion.getState().recuperar()];
    falso.de('sesion_actual')[0].resolver(null);
    await vaciarCola();
    falso.de('aviso_de_sesion')[0].resolver({ motivo: 'caducada', nombre: '' });
    await vaciarCola();
    falso.de('sesion_actual')[1].resolver(null);
    await vaciarCola();
    falso.de('aviso_de_sesion')[1].resolver(null);
    await Promise.all(preguntas);
    expect(sesion.getState()).toMatchObject({ estado: 'fuera', error: 'caducada', detalle: '' });

    // Asked again later, there is no notice left to show.
    contestar({ sesion_actual: null, aviso_de_sesion: null });
    await sesion.getState().recuperar();
    expect(sesion.getState()).toMatchObject({ estado: 'fuera', error: null, detalle: null });
  });

  it('tras salir, la siguiente entrada pide otra cuenta una vez; un aviso de caducidad no la fuerza', async () => {
    const sesion = crearAlmacenDeSesion();
    contestar({
      cerrar_sesion: null,
      login_quenlora: ANA,
      sesion_actual: null,
      aviso_de_sesion: { motivo: 'caducada', nombre: '' },
    });
    const pideOtra = () => falso.de('login_quenlora').map((l) => l.argumentos.otraCuenta);

    await sesion.getState().salir();
    expect(localStorage.getItem(FORZAR)).toBe('1');
    await sesion.getState().entrar();
    expect(localStorage.getItem(FORZAR)).toBeNull();
    await sesion.getState().salir();
    await sesion.getState().entrar();
    await sesion.getState().recuperar();
    await sesion.getState().entrar();
    expect(pideOtra()).toEqual([true, true, false]);
    await sesion.getState().entrar(true);
    expect(pideOtra().at(-1)).toBe(true);
  });

  it.each([
    [
      'el mismo correo con otras mayúsculas y espacios',
      ANA,
      { email: '  ANA@Quenlora.example ', nombre: 'Ana' },
      'ok',
    ],
    ['otra cuenta', ANA, LUIS, 'otra'],
    ['sin nadie dentro antes', null, ANA, 'otra'],
    ['cancelado en el navegador', ANA, { rechazo: error('cancelado') }, 'cancelado'],
    ['cualquier otro fallo', ANA, { rechazo: error('red') }, 'error'],
  ])('reautenticar: %s', async (_nombre, antes, respuesta, resultado) => {
    const sesion = crearAlmacenDeSesion();
    sesion.setState({ estado: 'dentro', persona: antes });
    localStorage.setItem(FORZAR, '1');
    contestar({ login_quenlora: respuesta });
    expect(await sesion.getState().reautenticar()).toBe(resultado);
    expect(sesion.getState().estado).toBe('dentro');
    expect(falso.de('login_quenlora')[0].argumentos.otraCuenta).toBe(true);
    expect(localStorage.getItem(FORZAR)).toBe('1');
    if (resultado === 'ok' || resultado === 'otra')
      expect(sesion.getState().persona).toEqual(respuesta);
  });
});

describe('una salida sin marca', () => {
  it.each([
    ['antes', true],
    ['después', false],
  ])(
    'el aviso "salida-sin-marca" llegado %s de la respuesta dice que la sesión podría volver',
    async (_cuando, antes) => {
      const sesion = crearAlmacenDeSesion();
      registrarSalidaSinMarca(sesion);
      await vaciarCola();
      sesion.setState({ estado: 'dentro', persona: ANA });
      const salida = sesion.getState().salir();
      if (antes) falso.emitir('salida-sin-marca', null);
      falso.pendiente('cerrar_sesion').rechazar(error('interno'));
      await salida;
      if (!antes) falso.emitir('salida-sin-marca', null);
      expect(sesion.getState()).toMatchObject({ estado: 'fuera', error: SALIDA_SIN_MARCA });
      expect(mensajeDeSesion(t, sesion.getState().error, null)).toContain(
        'La sesión podría volver a abrirse al arrancar de nuevo',
      );

      // Signing out again with the note written this time says no more than that.
      const otra = sesion.getState().salir();
      falso.pendiente('cerrar_sesion').rechazar(error('interno'));
      await otra;
      expect(sesion.getState().error).toBe('salida');
    },
  );
});

describe('una salida que termina sola', () => {
  it.each([
    ['no responde', error('interno')],
    ['bloqueado', LLAVERO_CERRADO],
  ])(
    'con el llavero que %s, el aviso se va cuando el borrado de fondo lo termina',
    async (_caso, rechazo) => {
      const sesion = crearAlmacenDeSesion();
      registrarSalidaTerminada(sesion);
      await vaciarCola();
      sesion.setState({ estado: 'dentro', persona: ANA });
      contestar({ cerrar_sesion: { rechazo } });
      await sesion.getState().salir();
      expect(sesion.getState().error).not.toBeNull();
      falso.emitir('salida-terminada', null);
      expect(sesion.getState()).toMatchObject({ estado: 'fuera', persona: null, error: null });
      expect(mensajeDeSesion(t, sesion.getState().error, null)).toBeNull();
      expect(falso.de('cerrar_sesion')).toHaveLength(1);
    },
  );

  it('sin marca, el aviso se va también; otro aviso de la bienvenida se queda', async () => {
    const sesion = crearAlmacenDeSesion();
    registrarSalidaTerminada(sesion);
    await vaciarCola();
    sesion.setState({ estado: 'fuera', error: SALIDA_SIN_MARCA });
    falso.emitir('salida-terminada', null);
    expect(sesion.getState().error).toBeNull();
    sesion.setState({ error: 'caducada', detalle: '' });
    falso.emitir('salida-terminada', null);
    expect(sesion.getState()).toMatchObject({ error: 'caducada', detalle: '' });
  });
});

describe('volver a intentarlo con el llavero', () => {
  it.each([
    ['al arrancar, vuelve a pedir la sesión guardada', recuperar, 'sesion_actual', {}],
    ['al entrar, vuelve a entrar', entrar, 'login_quenlora', { otraCuenta: false }],
    [
      'al entrar con otra cuenta, vuelve a pedir otra cuenta',
      (s: AlmacenDeSesion) => s.entrar(true),
      'login_quenlora',
      { otraCuenta: true },
    ],
  ])('%s', async (_caso, accion, orden, argumentos) => {
    const sesion = crearAlmacenDeSesion();
    contestar({ [orden]: { rechazo: LLAVERO_CERRADO } });
    await accion(sesion.getState());
    await vaciarCola();
    expect(sesion.getState().error).toBe('llaveroCerrado');

    // Unlocked this time.
    contestar({ [orden]: ANA });
    await sesion.getState().reintentarElLlavero();
    await vaciarCola();
    expect(sesion.getState()).toMatchObject({ estado: 'dentro', persona: ANA, error: null });
    const llamadas = falso.llamadas.map((l) => [l.comando, l.argumentos]);
    expect(llamadas).toHaveLength(2);
    expect(llamadas[1]).toEqual(llamadas[0]);
    expect(llamadas[1]).toMatchObject([orden, argumentos]);
  });
});

describe('mensaje de la pantalla de bienvenida', () => {
  it.each([
    [null, null, null],
    ['red', null, 'No se pudo llegar a Quenlora. Revisa tu conexión.'],
    [
      'salida',
      null,
      'No se pudo cerrar la sesión del todo: el llavero del sistema no responde. La sesión no se volverá a abrir sola.',
    ],
    [
      'salidaLlaveroCerrado',
      null,
      'No se pudo cerrar la sesión del todo: el llavero del sistema está bloqueado. Desbloquéalo y vuelve a cerrar sesión. La sesión no se volverá a abrir sola.',
    ],
    [
      'navegador',
      null,
      'No se pudo abrir el navegador para entrar. Comprueba que este equipo tiene un navegador predeterminado y vuelve a intentarlo.',
    ],
    ['caducada', '', 'Tu sesión ha caducado. Vuelve a entrar y seguirás donde estabas.'],
    [
      'reloj',
      null,
      'La fecha u hora de este equipo no es correcta. Corrígela en los ajustes del sistema.',
    ],
    ['reentrada', 'Facturación', 'No hemos podido abrir Facturación. Vuelve a entrar.'],
    [
      'llavero',
      null,
      'No se puede entrar: ningún llavero responde en este escritorio. Quenlora guarda tu sesión en el llavero del sistema; pon en marcha GNOME Keyring (u otro servicio de secretos) y vuelve a intentarlo.',
    ],
    [
      'llaveroCerrado',
      null,
      'Quenlora no puede usar el llavero del sistema: está bloqueado, o no lo permitió. Desbloquéalo cuando te lo pida y vuelve a intentarlo.',
    ],
    ['sin_verificacion', null, 'Algo ha fallado al entrar. Inténtalo de nuevo.'],
    ['bloqueada', null, 'Algo ha fallado al entrar. Inténtalo de nuevo.'],
    ['vuelta.titulo', null, 'Algo ha fallado al entrar. Inténtalo de nuevo.'],
  ])('%s', (tipo, detalle, texto) => {
    expect(mensajeDeSesion(t, tipo, detalle)).toBe(texto);
  });
});
