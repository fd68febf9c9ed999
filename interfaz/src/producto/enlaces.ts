import type { EstadoDeSesion } from '../estado/sesion';
import type { Producto } from '../registros';

/** A link that asks to open a product, at an in-app path or none. */
export interface EnlaceAbrir {
  clave: string;
  ruta: string | null;
}

export function leerEnlace(carga: unknown): EnlaceAbrir | null {
  if (carga === null || typeof carga !== 'object') return null;
  const { clave, ruta } = carga as { clave?: unknown; ruta?: unknown };
  if (typeof clave !== 'string') return null;
  return { clave, ruta: typeof ruta === 'string' ? ruta : null };
}

export type DestinoDeEnlace = 'esperar' | 'soltar' | 'abrir';

/**
 * What to do with the pending link now: dropped in register mode, kept until someone is signed
 * in and the list has loaded, then opened when the list holds its product and dropped otherwise.
 */
export function destinoDeEnlace(
  enlace: EnlaceAbrir,
  contexto: { quiosco: boolean; estado: EstadoDeSesion; lista: readonly Producto[] },
): DestinoDeEnlace {
  if (contexto.quiosco) return 'soltar';
  if (contexto.estado !== 'dentro' || contexto.lista.length === 0) return 'esperar';
  return contexto.lista.some((p) => p.clave === enlace.clave) ? 'abrir' : 'soltar';
}
