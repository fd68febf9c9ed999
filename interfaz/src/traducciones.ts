// The one source of the texts, shared with the native side.
import es from '@traducciones/es.json';
import en from '@traducciones/en.json';
import ca from '@traducciones/ca.json';
import type { Tablas } from './idioma';

export const tablas: Tablas = { es, en, ca };
