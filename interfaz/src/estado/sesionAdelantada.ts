import { invocar, type ResultadoDe } from '../puente';

type Respuesta = Promise<ResultadoDe<'sesion_actual'>>;

let adelantada: Respuesta | null = null;

/**
 * Sends the main window's first `sesion_actual` from the entry script, so that the native side
 * reads the stored session while the app chunk is still loading. The session store's first
 * `recuperar` takes this answer instead of asking again, so the screens follow it exactly as
 * they would have: nothing is shown before it comes.
 */
export function adelantarSesion(): void {
  adelantada = invocar('sesion_actual', {});
  // A rejection is handled by whoever takes the answer; until then it is not an unhandled one.
  adelantada.catch(() => {});
}

/** The answer asked for early, once; null when none is waiting. */
export function tomarSesionAdelantada(): Respuesta | null {
  const respuesta = adelantada;
  adelantada = null;
  return respuesta;
}
