// Numbers as the calculator shows and copies them, in the interface language.

const FRACCION = { maximumFractionDigits: 8, roundingMode: 'halfExpand' } as const;

/** Display form: the language's grouping, at most 8 fraction digits. */
export function formatoDePantalla(valor: number, idioma: string): string {
  return new Intl.NumberFormat(idioma, FRACCION).format(valor);
}

/** Copied form: no grouping, the language's decimal mark, at most 8 fraction digits. */
export function textoParaCopiar(valor: number, idioma: string): string {
  return new Intl.NumberFormat(idioma, { ...FRACCION, useGrouping: false }).format(valor);
}
