// Whether dark is in use: small enough for the entry page's first script, which marks the root
// element before the first screen is painted.
export const CONSULTA_OSCURA = '(prefers-color-scheme: dark)';

export function oscuroEnUso(tema: string, sistemaOscuro: boolean): boolean {
  return tema === 'oscuro' || (tema === 'sistema' && sistemaOscuro);
}

/** Marks the root element light or dark. */
export function marcarOscuro(oscuro: boolean): void {
  const raiz = document.documentElement;
  raiz.classList.toggle('dark', oscuro);
  raiz.classList.toggle('light', !oscuro);
}
