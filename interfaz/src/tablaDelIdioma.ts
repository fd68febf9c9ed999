// The texts a page loads: Spanish, the fallback of every language, comes with the entry script;
// the chosen language's own table, when it is another, loads on its own beside the page's chunk.
import es from '@traducciones/es.json';
import type { Idioma, Tabla } from './idioma';

export const tablaDeRespaldo: Tabla = es;

/** The chosen language's table; null for Spanish, which is already there. */
export function cargarTablaDe(idioma: Idioma): Promise<Tabla | null> {
  switch (idioma) {
    case 'en':
      return import('@traducciones/en.json').then((m) => m.default);
    case 'ca':
      return import('@traducciones/ca.json').then((m) => m.default);
    default:
      return Promise.resolve(null);
  }
}
