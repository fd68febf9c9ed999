// The page's only way to the native side. The shell of the program publishes one page object
// under a fixed global name; everything in the interface goes through the functions below, so
// the tests can put a fake transport in its place.
import type { ArgumentosDe, NombreDeOrden, ResultadoDe } from './ordenes';

export type { ArgumentosDe, NombreDeOrden, ResultadoDe } from './ordenes';

/** Theme of the page's own window: "dark", "light" or null to follow the system. */
export type TemaDeVentana = 'dark' | 'light' | null;

/** Removes an event listener. Calling it twice does nothing. */
export type Desescuchar = () => void;

/** An update that the shell's updater found; `id` names it in the later calls. */
export interface ActualizacionEncontrada {
  id: number;
  version: string;
  versionActual: string;
  fecha: string | null;
  notas: string | null;
  manifiesto: unknown;
}

/**
 * The shell's page object, `window.__QUENLORA__`. Every promise rejects with the error value of
 * the operation: for a command, its `ErrorApp` record or its plain text; for a call that the
 * window's grants refuse, the text "Command <key> not allowed by ACL".
 */
export interface ObjetoDePagina {
  invoke(comando: string, argumentos: Record<string, unknown>): Promise<unknown>;
  listen(evento: string, alRecibir: (carga: unknown) => void): Promise<Desescuchar>;
  fijarTemaDeVentana(tema: TemaDeVentana): Promise<void>;
  ocultarVentana(): Promise<void>;
  fijarZoomDeVista(factor: number): Promise<void>;
  versionDeApp(): Promise<string>;
  reiniciarApp(): Promise<void>;
  buscarActualizacion(): Promise<ActualizacionEncontrada | null>;
  descargarActualizacion(id: number): Promise<void>;
  instalarActualizacion(id: number): Promise<void>;
}

declare global {
  interface Window {
    __QUENLORA__?: ObjetoDePagina;
  }
}

export const SIN_PUENTE = 'el puente con la aplicación no está disponible';

let transporte: ObjetoDePagina | null = null;

/** Puts a transport in place of the shell's page object (tests); null goes back to the shell's. */
export function fijarTransporte(nuevo: ObjetoDePagina | null): void {
  transporte = nuevo;
}

function llamar<T>(operacion: (objeto: ObjetoDePagina) => Promise<T>): Promise<T> {
  const objeto = transporte ?? (typeof window === 'undefined' ? undefined : window.__QUENLORA__);
  if (!objeto) return Promise.reject(SIN_PUENTE);
  try {
    return Promise.resolve(operacion(objeto));
  } catch (fallo) {
    return Promise.reject(fallo);
  }
}

/**
 * Calls a native command with its wire-keyed arguments (`{}` when it takes none). The name, the
 * keys and their types are checked against the native command table.
 */
export function invocar<N extends NombreDeOrden>(
  nombre: N,
  argumentos: ArgumentosDe<N>,
): Promise<ResultadoDe<N>> {
  return llamar((o) => o.invoke(nombre, argumentos) as Promise<ResultadoDe<N>>);
}

/** Listens to a named native event from any sender; the answer removes the listener. */
export function escuchar(
  evento: string,
  alRecibir: (carga: unknown) => void,
): Promise<Desescuchar> {
  return llamar((o) => o.listen(evento, alRecibir));
}

export function fijarTemaDeVentana(tema: TemaDeVentana): Promise<void> {
  return llamar((o) => o.fijarTemaDeVentana(tema));
}

export function ocultarVentana(): Promise<void> {
  return llamar((o) => o.ocultarVentana());
}

export function fijarZoomDeVista(factor: number): Promise<void> {
  return llamar((o) => o.fijarZoomDeVista(factor));
}

export function versionDeApp(): Promise<string> {
  return llamar((o) => o.versionDeApp());
}

export function reiniciarApp(): Promise<void> {
  return llamar((o) => o.reiniciarApp());
}

export function buscarActualizacion(): Promise<ActualizacionEncontrada | null> {
  return llamar((o) => o.buscarActualizacion());
}

export function descargarActualizacion(id: number): Promise<void> {
  return llamar((o) => o.descargarActualizacion(id));
}

export function instalarActualizacion(id: number): Promise<void> {
  return llamar((o) => o.instalarActualizacion(id));
}

/**
 * Listens until the returned function is called. A registration that completes after that is
 * undone at once, and one that fails leaves the listener simply absent.
 */
export function escucharMientras(evento: string, alRecibir: (carga: unknown) => void): Desescuchar {
  let terminado = false;
  let quitar: Desescuchar | null = null;
  escuchar(evento, (carga) => {
    if (!terminado) alRecibir(carga);
  }).then(
    (desescuchar) => {
      if (terminado) desescuchar();
      else quitar = desescuchar;
    },
    () => {},
  );
  return () => {
    if (terminado) return;
    terminado = true;
    quitar?.();
    quitar = null;
  };
}
