import type { ResultadoDe } from '../puente';
import { adelantar, tomarAdelantada } from './adelantadas';

/**
 * Sends the main window's first `sesion_actual` from the entry page, so that the native side
 * reads the stored session while the app chunk is still loading. The session store's first
 * `recuperar` takes this answer instead of asking again, so the screens follow it exactly as
 * they would have.
 */
export function adelantarSesion(): Promise<ResultadoDe<'sesion_actual'>> {
  return adelantar('sesion_actual');
}

/** The answer asked for early, once; null when none is waiting. */
export function tomarSesionAdelantada(): Promise<ResultadoDe<'sesion_actual'>> | null {
  return tomarAdelantada('sesion_actual');
}
