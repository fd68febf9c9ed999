// The page's language, chosen from the browser's alone: small enough for the entry page's first
// script, which picks the first screen's texts before the translation library has loaded.
export type Idioma = 'es' | 'en' | 'ca';

export const IDIOMAS: readonly Idioma[] = ['es', 'en', 'ca'];

/** The page's language: the first two letters of the browser's first language, Spanish otherwise. */
export function elegirIdioma(preferidos: readonly string[]): Idioma {
  const primero = preferidos[0] || 'es';
  const codigo = primero.slice(0, 2).toLowerCase();
  return (IDIOMAS as readonly string[]).includes(codigo) ? (codigo as Idioma) : 'es';
}

export function idiomasDelNavegador(): string[] {
  if (navigator.languages && navigator.languages.length > 0) return [...navigator.languages];
  return [navigator.language ?? ''];
}
