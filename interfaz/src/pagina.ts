/** The calculator window loads the same entry with the query "utilidad=calculadora". */
export function esPaginaDeCalculadora(busqueda: string): boolean {
  return new URLSearchParams(busqueda).get('utilidad') === 'calculadora';
}
