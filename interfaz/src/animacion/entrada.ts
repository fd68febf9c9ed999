import type { CSSProperties } from 'react';

export interface Entrada {
  /** Seconds before it starts. */
  retraso?: number;
  /** Pixels lower than its place that it rises from (negative: higher). */
  desde?: number;
  /** The scale it grows from. */
  escala?: number;
  /** Seconds it lasts. */
  duracion?: number;
}

/**
 * The style of an element that enters with the style sheet's `aparece` animation (fading in,
 * moving to its place): drawn by the style sheet alone, it never waits for the animation code.
 */
export function entrada({ retraso, desde, escala, duracion }: Entrada): CSSProperties {
  const estilo: Record<string, string> = {};
  if (retraso) estilo['--retraso'] = `${retraso}s`;
  if (desde) estilo['--desde'] = `${desde}px`;
  if (escala !== undefined) estilo['--escala'] = String(escala);
  if (duracion !== undefined) estilo['--duracion'] = `${duracion}s`;
  return estilo as CSSProperties;
}
