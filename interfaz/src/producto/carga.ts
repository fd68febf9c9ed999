import { useEffect, useRef, useState } from 'react';
import { tipoDeErrorDeSesion } from '../errores';
import { crearReintentoEscalonado } from '../estado/reintento';

export type EstadoDeCarga = 'cargando' | 'lento' | 'sinConexion';

const MOTIVOS = ['proceso', 'certificado', 'conexion', 'entrada', 'rechazo'] as const;

/**
 * Why a product's page is not there: the native side took its view away
 * ("producto-interrumpido": its process ended, its certificate was refused, its address could not
 * be reached, its re-entry got no ticket, or the panel refused its re-entry's ticket), or
 * `abrir_producto` itself failed ("apertura").
 */
export interface Interrupcion {
  motivo: (typeof MOTIVOS)[number] | 'apertura';
  /** The view is being reloaded by itself. */
  recarga: boolean;
  /**
   * For a failed opening or re-entry, the error kind it answered ("llaveroCerrado" for a locked
   * keyring).
   */
  tipo?: string;
}

/** Error kinds of an opening that say the panel or the network did not answer. */
const SIN_RESPUESTA = new Set(['red', 'panel', 'timeout']);

/** This computer's clock is too far from the panel's: asked again, it opens once it is right. */
const RELOJ = 'reloj';

/** The keyring is locked: only the person's click may ask to unlock it, never a retry. */
const LLAVERO_CERRADO = 'llaveroCerrado';

/** What the cover says: loading as usual, or why the product's page is not there. */
export type EstadoDeCubierta =
  | EstadoDeCarga
  | 'caido'
  | 'caidoDeNuevo'
  | 'certificado'
  | 'conexion'
  | 'sinPanel'
  | 'noAbierto'
  | 'rechazado'
  | 'reloj'
  | 'llaveroCerrado';

/** The interruption of `clave` that an event's payload reports, or null for any other payload. */
export function leerInterrupcion(carga: unknown, clave: string): Interrupcion | null {
  if (carga === null || typeof carga !== 'object') return null;
  const { clave: deQuien, motivo, recarga, tipo, causa } = carga as Record<string, unknown>;
  if (deQuien !== clave || typeof recarga !== 'boolean') return null;
  const conocido = MOTIVOS.find((m) => m === motivo);
  if (conocido === undefined) return null;
  return typeof tipo === 'string'
    ? { motivo: conocido, recarga, tipo: tipoDeErrorDeSesion({ kind: tipo, cause: causa }) }
    : { motivo: conocido, recarga };
}

/**
 * Whether trying again must open the product afresh (a new entry, a new ticket) rather than
 * reload its view: a view that never reached its page may hold a spent ticket, and a failed
 * opening has no view at all.
 */
export function seAbreDeNuevo(interrupcion: Interrupcion | null): boolean {
  return interrupcion !== null && interrupcion.motivo !== 'proceso';
}

/**
 * Whether the interruption is an outage that asking again later may mend: the panel gave no
 * entry or did not answer the opening, the product's address could not be reached, or this
 * computer's clock is wrong until the person puts it right. A refused certificate, a page that
 * keeps ending its process, and an opening or a ticket the panel refused wait for the person.
 */
export function seReintentaSola(interrupcion: Interrupcion | null): boolean {
  if (porElLlavero(interrupcion)) return false;
  switch (interrupcion?.motivo) {
    case 'entrada':
    case 'conexion':
      return true;
    case 'apertura':
      return SIN_RESPUESTA.has(interrupcion.tipo ?? '') || interrupcion.tipo === RELOJ;
    default:
      return false;
  }
}

/** Whether the interruption says that this computer's clock is wrong. */
export function porElReloj(interrupcion: Interrupcion | null): boolean {
  return (
    (interrupcion?.motivo === 'apertura' || interrupcion?.motivo === 'entrada') &&
    interrupcion.tipo === RELOJ
  );
}

/** Whether the opening or re-entry failed because the keyring is locked. */
function porElLlavero(interrupcion: Interrupcion | null): boolean {
  return (
    (interrupcion?.motivo === 'apertura' || interrupcion?.motivo === 'entrada') &&
    interrupcion.tipo === LLAVERO_CERRADO
  );
}

export function estadoDeCubierta(
  interrupcion: Interrupcion | null,
  enLinea: boolean,
  segundos: number,
): EstadoDeCubierta {
  if (porElReloj(interrupcion)) return 'reloj';
  if (porElLlavero(interrupcion)) return 'llaveroCerrado';
  switch (interrupcion?.motivo) {
    case 'certificado':
      return 'certificado';
    case 'conexion':
      return enLinea ? 'conexion' : 'sinConexion';
    case 'apertura':
      if (!SIN_RESPUESTA.has(interrupcion.tipo ?? '')) return 'noAbierto';
      return enLinea ? 'sinPanel' : 'sinConexion';
    case 'entrada':
      return enLinea ? 'sinPanel' : 'sinConexion';
    case 'rechazo':
      return 'rechazado';
    case 'proceso':
      return interrupcion.recarga ? 'caido' : 'caidoDeNuevo';
    default:
      return estadoDeCarga(enLinea, segundos);
  }
}

/** After this many counted seconds a product that is not ready is called slow. */
export const SEGUNDOS_HASTA_LENTO = 8;

export function estadoDeCarga(enLinea: boolean, segundos: number): EstadoDeCarga {
  if (!enLinea) return 'sinConexion';
  return segundos >= SEGUNDOS_HASTA_LENTO ? 'lento' : 'cargando';
}

/**
 * Whole seconds counted while `contando` holds; the count pauses, never resets, when it stops,
 * and starts again from 0 when `vuelta` changes (a new attempt).
 */
export function useSegundosDeEspera(contando: boolean, vuelta = 0): number {
  const [cuenta, fijarCuenta] = useState({ vuelta, segundos: 0 });
  useEffect(() => {
    if (!contando) return undefined;
    const intervalo = setInterval(
      () => fijarCuenta((c) => ({ vuelta, segundos: c.vuelta === vuelta ? c.segundos + 1 : 1 })),
      1000,
    );
    return () => clearInterval(intervalo);
  }, [contando, vuelta]);
  return cuenta.vuelta === vuelta ? cuenta.segundos : 0;
}

/** Calls `alVolver` once each time `enLinea` goes from false to true while `esperando` holds. */
export function useAlVolverLaConexion(
  enLinea: boolean,
  esperando: boolean,
  alVolver: () => void,
): void {
  const anterior = useRef(enLinea);
  useEffect(() => {
    const volvio = !anterior.current && enLinea;
    anterior.current = enLinea;
    if (volvio && esperando) alVolver();
    // Only a change of the network state counts, not a change of the other two.
  }, [enLinea]);
}

/**
 * While the cover stands for an outage, calls `reintentar` by itself after the waits the product
 * list takes, each outage in a row waiting longer: a panel that comes back tells the page
 * nothing, as the network does. A page that shows (`listo`) starts the waits over; another
 * interruption replaces the pending retry. The answer drops the pending retry, for a retry by
 * hand that takes its place.
 */
export function useReintentoTrasCaida(
  interrupcion: Interrupcion | null,
  listo: boolean,
  reintentar: () => void,
): () => void {
  const [reintento] = useState(crearReintentoEscalonado);
  const accion = useRef(reintentar);
  accion.current = reintentar;
  useEffect(() => {
    if (listo) reintento.reiniciar();
  }, [listo]);
  useEffect(() => {
    if (!seReintentaSola(interrupcion)) return undefined;
    reintento.programar(() => accion.current());
    return reintento.anular;
  }, [interrupcion]);
  return reintento.anular;
}
