export type ModoDeEtiquetas = 'texto' | 'iconos';

/** Names fit unless the labelled row is wider than its area; an unknown width keeps the names. */
export function elegirModoDeEtiquetas(
  anchoNatural: number,
  anchoDisponible: number,
): ModoDeEtiquetas {
  if (!(anchoNatural > 0) || !(anchoDisponible > 0)) return 'texto';
  return anchoNatural > anchoDisponible ? 'iconos' : 'texto';
}
