import { useLayoutEffect, useState, type CSSProperties } from 'react';
import { soltarPrimeraPantalla, tiempoDeLaPrimera } from './primeraPantalla';

/**
 * For a screen that can be the first one: when it is drawn it takes the still picture's place in
 * the same frame, and its entry animations (see `entrada`) start as far in as the picture's had
 * come, through the style answered here for the screen's outer element.
 */
export function useTomarPrimeraPantalla(): CSSProperties {
  const [ya] = useState(tiempoDeLaPrimera);
  useLayoutEffect(soltarPrimeraPantalla, []);
  return (ya > 0 ? { '--ya': `${ya.toFixed(3)}s` } : {}) as CSSProperties;
}
