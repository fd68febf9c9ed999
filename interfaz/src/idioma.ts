import i18next, { type i18n, type TOptions } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { IDIOMAS, type Idioma } from './idiomaDelNavegador';

export { elegirIdioma, idiomasDelNavegador, type Idioma } from './idiomaDelNavegador';

export type Tabla = Record<string, unknown>;
export type Tablas = Record<Idioma, Tabla>;

// The tables hold only the "_one" and "_other" forms: every other plural category of the
// language's rule ("many" for a million in Spanish or Catalan, for instance) must read "_other".
function formaPlural(idioma: string, cuenta: number): 'one' | 'other' {
  try {
    return new Intl.PluralRules(idioma).select(cuenta) === 'one' ? 'one' : 'other';
  } catch {
    return cuenta === 1 ? 'one' : 'other';
  }
}

function marcarIdiomaDelDocumento(idioma: string): void {
  if (typeof document !== 'undefined') {
    document.documentElement.lang = idioma.slice(0, 2).toLowerCase();
  }
}

/**
 * Sets up a translation instance with the tables given in the namespace "common", Spanish as the
 * fallback and values inserted as plain text (the view layer escapes what it shows). A table
 * that comes later is added with `agregarTabla` before anything shows its texts.
 */
export function crearTraducciones(
  idioma: Idioma,
  tablas: Partial<Tablas> & Pick<Tablas, 'es'>,
): i18n {
  const instancia = i18next.createInstance();
  instancia.use(initReactI18next);
  instancia.on('languageChanged', marcarIdiomaDelDocumento);
  void instancia.init({
    lng: idioma,
    fallbackLng: 'es',
    supportedLngs: [...IDIOMAS],
    ns: ['common'],
    defaultNS: 'common',
    resources: Object.fromEntries(
      Object.entries(tablas).map(([codigo, tabla]) => [codigo, { common: tabla }]),
    ),
    interpolation: { escapeValue: false },
    react: { useSuspense: false },
    initAsync: false,
    returnNull: false,
  });
  const resolutor = instancia.services.pluralResolver;
  const separador = instancia.options.pluralSeparator ?? '_';
  const original = resolutor.getSuffix.bind(resolutor);
  resolutor.getSuffix = (codigo: string, cuenta: number, opciones?: TOptions) =>
    opciones?.ordinal
      ? original(codigo, cuenta, opciones)
      : `${separador}${formaPlural(codigo, cuenta)}`;
  marcarIdiomaDelDocumento(instancia.language ?? idioma);
  activa = instancia;
  return instancia;
}

let activa: i18n | null = null;

/** Adds a language's table to an instance set up without it. */
export function agregarTabla(instancia: i18n, idioma: Idioma, tabla: Tabla): void {
  instancia.addResourceBundle(idioma, 'common', tabla);
}

/** Translation outside the view layer (store actions); the key itself before set-up. */
export function traducir(clave: string, valores?: TOptions): string {
  return activa ? activa.t(clave, valores) : clave;
}
