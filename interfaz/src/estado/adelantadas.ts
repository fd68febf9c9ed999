import { invocar, type ResultadoDe } from '../puente';

/** The commands whose first answer the entry page asks for before the page's own code has loaded. */
export type Adelantable = 'ajustes_leer' | 'sesion_actual';

const esperando = new Map<Adelantable, Promise<unknown>>();

/**
 * Sends a command that the page's stores would send once their code has arrived, so that the
 * native side works on it meanwhile. The store's first request takes this answer instead of
 * asking again; the answer is the same promise for anyone who looks at it before then.
 */
export function adelantar<N extends Adelantable>(nombre: N): Promise<ResultadoDe<N>> {
  const respuesta = invocar(nombre, {});
  // A rejection is handled by whoever takes the answer; until then it is not an unhandled one.
  respuesta.catch(() => {});
  esperando.set(nombre, respuesta);
  return respuesta;
}

/** The answer asked for early, once; null when none is waiting. */
export function tomarAdelantada<N extends Adelantable>(nombre: N): Promise<ResultadoDe<N>> | null {
  const respuesta = esperando.get(nombre) ?? null;
  esperando.delete(nombre);
  return respuesta as Promise<ResultadoDe<N>> | null;
}
