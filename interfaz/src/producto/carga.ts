import { useEffect, useRef, useState } from 'react';

export type EstadoDeCarga = 'cargando' | 'lento' | 'sinConexion';

/** Why the native side took a product's view away ("producto-interrumpido"). */
export interface Interrupcion {
  motivo: 'proceso' | 'certificado';
  /** The view is being reloaded by itself. */
  recarga: boolean;
}

/** What the cover says: loading as usual, or why the product's page is not there. */
export type EstadoDeCubierta = EstadoDeCarga | 'caido' | 'caidoDeNuevo' | 'certificado';

/** The interruption of `clave` that an event's payload reports, or null for any other payload. */
export function leerInterrupcion(carga: unknown, clave: string): Interrupcion | null {
  if (carga === null || typeof carga !== 'object') return null;
  const { clave: deQuien, motivo, recarga } = carga as Record<string, unknown>;
  if (deQuien !== clave || typeof recarga !== 'boolean') return null;
  if (motivo !== 'proceso' && motivo !== 'certificado') return null;
  return { motivo, recarga };
}

export function estadoDeCubierta(
  interrupcion: Interrupcion | null,
  enLinea: boolean,
  segundos: number,
): EstadoDeCubierta {
  if (interrupcion?.motivo === 'certificado') return 'certificado';
  if (interrupcion) return interrupcion.recarga ? 'caido' : 'caidoDeNuevo';
  return estadoDeCarga(enLinea, segundos);
}

/** After this many counted seconds a product that is not ready is called slow. */
export const SEGUNDOS_HASTA_LENTO = 8;

export function estadoDeCarga(enLinea: boolean, segundos: number): EstadoDeCarga {
  if (!enLinea) return 'sinConexion';
  return segundos >= SEGUNDOS_HASTA_LENTO ? 'lento' : 'cargando';
}

/** Whole seconds counted while `contando` holds; the count pauses, never resets, when it stops. */
export function useSegundosDeEspera(contando: boolean): number {
  const [segundos, fijarSegundos] = useState(0);
  useEffect(() => {
    if (!contando) return undefined;
    const intervalo = setInterval(() => fijarSegundos((s) => s + 1), 1000);
    return () => clearInterval(intervalo);
  }, [contando]);
  return segundos;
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
