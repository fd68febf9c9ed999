/** A zoom factor as people read it: 0.67 gives "67 %", 1.25 gives "125 %". */
export function textoDeZoom(factor: number): string {
  return `${Math.round(factor * 100)} %`;
}
