// A stand-in for the shell's page object in unit tests: commands answer when the test says so
// (or at once through an automatic answer), the grants of the chosen window are enforced, and
// the test emits native events.
import type { Desescuchar, ObjetoDePagina } from '../puente';

export type Ventana = 'main' | 'calculadora';

export interface Llamada {
  comando: string;
  argumentos: Record<string, unknown>;
  resolver(valor?: unknown): void;
  rechazar(error: unknown): void;
  resuelta: boolean;
}

const SOLO_MAIN = [
  'abrir_documento',
  'abrir_producto',
  'ajustes_guardar',
  'anotar_registro',
  'atras_producto',
  'aviso_de_sesion',
  'bloqueo_estado',
  'cancelar_login',
  'catalogo_publico',
  'cerrar_producto',
  'cerrar_sesion',
  'correo_no_leidos',
  'desbloquear',
  'documentos_recientes',
  'enlace_pendiente',
  'fijar_bloqueo',
  'login_quenlora',
  'modo_tpv_estado',
  'modo_tpv_fijar',
  'mostrar_calculadora',
  'mostrar_descarga',
  'mostrar_documento',
  'mover_producto',
  'ocultar_producto',
  'portapapeles_leer',
  'productos_de_la_persona',
  'quiosco_aplicar',
  'recargar_producto',
  'sesion_actual',
  'soluciones_publicas',
  'ultimo_producto',
  'ver_catalogo_en_la_web',
  'zoom_producto',
  'abrir_cajon',
  'elegir_impresora',
  'entrar_quiosco',
  'estado_app',
  'fijar_columnas',
  'imprimir_documento',
  'listar_impresoras',
  'salir_modo_tpv',
  'salir_quiosco',
  'plugin:webview|set_webview_zoom',
  'plugin:process|restart',
  'plugin:updater|check',
  'plugin:updater|download',
  'plugin:updater|install',
];
const AMBAS = [
  'ajustes_leer',
  'enfocar_producto',
  'portapapeles_escribir',
  'window_backdrop_kind',
  'window_set_backdrop',
  'plugin:event|listen',
  'plugin:event|unlisten',
  'plugin:window|set_theme',
  'plugin:app|version',
];
const SOLO_CALCULADORA = ['plugin:window|hide'];

export function admitido(ventana: Ventana, clave: string): boolean {
  if (AMBAS.includes(clave)) return true;
  return ventana === 'main' ? SOLO_MAIN.includes(clave) : SOLO_CALCULADORA.includes(clave);
}

export interface TransporteFalso extends ObjetoDePagina {
  llamadas: Llamada[];
  /** Calls of one command, in call order. */
  de(comando: string): Llamada[];
  /** The oldest unanswered call of a command. */
  pendiente(comando: string): Llamada;
  /** Answers given at once, for every call of a command. */
  automaticas: Map<string, (argumentos: Record<string, unknown>) => unknown>;
  emitir(evento: string, carga?: unknown): void;
  oyentes(evento: string): number;
  /** While true, listener registrations wait for `completarRegistros`. */
  registroDiferido: boolean;
  completarRegistros(): void;
  fallarRegistros: boolean;
}

export function crearTransporteFalso(ventana: Ventana = 'main'): TransporteFalso {
  const oyentes = new Map<string, Set<(carga: unknown) => void>>();
  const registrosEnEspera: (() => void)[] = [];

  const llamar = (clave: string, argumentos: Record<string, unknown>): Promise<unknown> =>
    new Promise((resolve, reject) => {
      const llamada: Llamada = {
        comando: clave,
        argumentos,
        resuelta: false,
        resolver(valor) {
          llamada.resuelta = true;
          resolve(valor ?? null);
        },
        rechazar(error) {
          llamada.resuelta = true;
          reject(error);
        },
      };
      falso.llamadas.push(llamada);
      if (!admitido(ventana, clave)) {
        llamada.rechazar(`Command ${clave} not allowed by ACL`);
        return;
      }
      const automatica = falso.automaticas.get(clave);
      if (automatica) {
        try {
          llamada.resolver(automatica(argumentos));
        } catch (error) {
          llamada.rechazar(error);
        }
      }
    });

  const falso: TransporteFalso = {
    llamadas: [],
    automaticas: new Map(),
    registroDiferido: false,
    fallarRegistros: false,
    de: (comando) => falso.llamadas.filter((l) => l.comando === comando),
    pendiente(comando) {
      const llamada = falso.de(comando).find((l) => !l.resuelta);
      if (!llamada) throw new Error(`no hay ninguna llamada pendiente de ${comando}`);
      return llamada;
    },
    emitir(evento, carga = null) {
      for (const oyente of [...(oyentes.get(evento) ?? [])]) oyente(carga);
    },
    oyentes: (evento) => oyentes.get(evento)?.size ?? 0,
    completarRegistros() {
      for (const completar of registrosEnEspera.splice(0)) completar();
    },

    invoke: (comando, argumentos) => llamar(comando, argumentos),
    listen(evento, alRecibir) {
      if (!admitido(ventana, 'plugin:event|listen')) {
        return Promise.reject('Command plugin:event|listen not allowed by ACL');
      }
      if (falso.fallarRegistros) return Promise.reject('no se pudo escuchar');
      return new Promise<Desescuchar>((resolve) => {
        const registrar = () => {
          const conjunto = oyentes.get(evento) ?? new Set();
          conjunto.add(alRecibir);
          oyentes.set(evento, conjunto);
          resolve(() => conjunto.delete(alRecibir));
        };
        if (falso.registroDiferido) registrosEnEspera.push(registrar);
        else registrar();
      });
    },
    fijarTemaDeVentana: (tema) => llamar('plugin:window|set_theme', { tema }) as Promise<void>,
    ocultarVentana: () => llamar('plugin:window|hide', {}) as Promise<void>,
    fijarZoomDeVista: (factor) =>
      llamar('plugin:webview|set_webview_zoom', { factor }) as Promise<void>,
    versionDeApp: () => llamar('plugin:app|version', {}) as Promise<string>,
    reiniciarApp: () => llamar('plugin:process|restart', {}) as Promise<void>,
    buscarActualizacion: () =>
      llamar('plugin:updater|check', {}) as ReturnType<ObjetoDePagina['buscarActualizacion']>,
    descargarActualizacion: (id) => llamar('plugin:updater|download', { id }) as Promise<void>,
    instalarActualizacion: (id) => llamar('plugin:updater|install', { id }) as Promise<void>,
  };
  return falso;
}

/** Lets every settled promise run its continuations. */
export async function vaciarCola(): Promise<void> {
  for (let i = 0; i < 50; i++) await Promise.resolve();
}
