export interface TeclaPulsada {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

export type AtajoDeBarra =
  { tipo: 'ajustes' } | { tipo: 'inicio' } | { tipo: 'producto'; clave: string };

/**
 * The top bar's keys: Ctrl (or Meta), without Alt or Shift, with "," for the settings, "1" for
 * the home route and "2" to "9" for the products in list order. A digit with no product is left
 * to the page (null).
 */
export function atajoDeBarra(tecla: TeclaPulsada, claves: readonly string[]): AtajoDeBarra | null {
  if (!(tecla.ctrlKey || tecla.metaKey) || tecla.altKey || tecla.shiftKey) return null;
  if (tecla.key === ',') return { tipo: 'ajustes' };
  if (tecla.key === '1') return { tipo: 'inicio' };
  if (tecla.key.length === 1 && tecla.key >= '2' && tecla.key <= '9') {
    const clave = claves[Number(tecla.key) - 2];
    return clave === undefined ? null : { tipo: 'producto', clave };
  }
  return null;
}
