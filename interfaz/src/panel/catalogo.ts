// The public catalog and the sector solutions as the interface shows them: the native answers
// are checked element by element, summaries with commercial wording are dropped, and built-in
// lists stand in until (or instead of) an answer.
import type { Producto } from '../registros';
import {
  CLAVES_DE_SERVICIO,
  esClaveDeServicio,
  etiquetasDeServicio,
  type ClaveDeServicio,
} from './servicios';

export interface EntradaDeCatalogo {
  clave: string;
  /** Null: the translated name of the service with that key is shown. */
  nombre: string | null;
  resumen: string | null;
}

export interface Solucion {
  id: string;
  nombre?: string;
}

export const sectoresDeSerie: readonly string[] = [
  'taller',
  'inmobiliaria',
  'reformas',
  'partes_sat',
  'inventario',
  'compras',
  'mantenimiento',
  'flota',
  'academia',
  'fincas',
  'peluqueria',
  'asociaciones',
  'gimnasio',
  'restaurante',
  'eventos',
  'alquiler',
  'agencia',
  'despacho',
  'tienda',
  'ong',
  'fontaneria',
  'electricidad',
  'climatizacion',
  'cerrajeria',
  'limpieza',
  'jardineria',
  'mudanzas',
  'carpinteria',
  'autoescuela',
  'escuela_infantil',
  'lavanderia',
  'imprenta',
  'viajes',
  'fotografia',
  'floristeria',
  'peluqueria_canina',
  'agricola',
  'bodega',
  'fabricacion',
  'mensajeria',
  'taxi',
  'alojamiento',
  'alquileres',
  'coworking',
  'arquitectura',
  'consultoria',
];

const CLAVE_DE_CATALOGO = /^[a-z0-9_-]{1,40}$/;
const ID_DE_SOLUCION = /^[a-z0-9_]{1,40}$/;
const MAXIMO_NOMBRE_CATALOGO = 60;
const MAXIMO_NOMBRE_SOLUCION = 80;
const MAXIMO_RESUMEN = 400;
const MAXIMO_FRASE = 160;

/** The first `n` characters (code points, not UTF-16 units). */
function primeros(texto: string, n: number): string {
  return Array.from(texto).slice(0, n).join('');
}

const largo = (texto: string) => Array.from(texto).length;

function esObjeto(valor: unknown): valor is Record<string, unknown> {
  return valor !== null && typeof valor === 'object' && !Array.isArray(valor);
}

export function catalogoDeSerie(): EntradaDeCatalogo[] {
  return CLAVES_DE_SERVICIO.map((clave) => ({ clave, nombre: null, resumen: null }));
}

export function solucionesDeSerie(): Solucion[] {
  return sectoresDeSerie.map((id) => ({ id }));
}

// Prices, plans and offers: the app does not sell, so such summaries are not shown. Word
// boundaries are ASCII ones (the regular expression has no "u" flag), which the texts are
// matched in after their diacritic marks are removed.
const EN_CUALQUIER_SITIO = [
  'gratis',
  'gratuit',
  'precio',
  'mensual',
  'anual',
  'contrat',
  'suscri',
  'subscri',
  'oferta',
  'descuento',
  'discount',
  'tarifa',
  'licencia',
  'premium',
  'upgrade',
];
const PALABRA_ENTERA = [
  'free',
  'fee',
  'mes',
  'pro',
  'eur',
  'euro',
  'euros',
  'price',
  'prices',
  'pricing',
  'plan',
  'planes',
  'plans',
  'pago',
  'pagos',
  'pagar',
  'paga',
  'compra',
  'compras',
  'comprar',
  'compre',
  'compres',
  'cuota',
  'cuotas',
];
const INICIO_DE_PALABRA = [
  'month',
  'year',
  'pay',
  'buy',
  'offer',
  'tariff',
  'licence',
  'license',
  'trial',
  'cost',
];

export const patronComercial = new RegExp(
  [
    `(?:${EN_CUALQUIER_SITIO.join('|')})`,
    `\\b(?:${PALABRA_ENTERA.join('|')})\\b`,
    `\\b(?:${INICIO_DE_PALABRA.join('|')})`,
    '[€$£]',
    '\\d\\s?%',
  ].join('|'),
  'i',
);

const sinDiacriticos = (texto: string) => texto.normalize('NFD').replace(/\p{M}/gu, '');

/** The first sentence of a public summary, or null when it should not be shown at all. */
export function resumenPublico(valor: unknown): string | null {
  if (typeof valor !== 'string') return null;
  const texto = valor.replace(/\s+/g, ' ').trim();
  if (texto === '' || largo(texto) > MAXIMO_RESUMEN || patronComercial.test(sinDiacriticos(texto)))
    return null;
  const frase = /^(.*?[.!?])\s/.exec(texto)?.[1] ?? texto;
  if (largo(frase) <= MAXIMO_FRASE) return frase;
  return `${primeros(frase, MAXIMO_FRASE - 3).trimEnd()}…`;
}

/**
 * The catalog: the six services first (an answer can neither rename nor repeat them), then the
 * valid entries of the answer in their order. Anything but an array leaves the services alone.
 */
export function normalizarCatalogo(respuesta: unknown): EntradaDeCatalogo[] {
  const catalogo = catalogoDeSerie();
  if (!Array.isArray(respuesta)) return catalogo;
  const vistas = new Set<string>(CLAVES_DE_SERVICIO);
  for (const elemento of respuesta) {
    if (!esObjeto(elemento)) continue;
    const { clave, nombre } = elemento;
    if (typeof clave !== 'string' || !CLAVE_DE_CATALOGO.test(clave) || vistas.has(clave)) continue;
    if (typeof nombre !== 'string') continue;
    const limpio = primeros(nombre.trim(), MAXIMO_NOMBRE_CATALOGO);
    if (limpio === '') continue;
    vistas.add(clave);
    catalogo.push({ clave, nombre: limpio, resumen: resumenPublico(elemento.resumen) });
  }
  return catalogo;
}

/** The solutions of the answer, or the built-in sectors when it holds none that is valid. */
export function normalizarSoluciones(respuesta: unknown): Solucion[] {
  if (!Array.isArray(respuesta)) return solucionesDeSerie();
  const vistas = new Set<string>();
  const soluciones: Solucion[] = [];
  for (const elemento of respuesta) {
    if (!esObjeto(elemento)) continue;
    const { id, nombre } = elemento;
    if (typeof id !== 'string' || !ID_DE_SOLUCION.test(id) || vistas.has(id)) continue;
    vistas.add(id);
    const limpio =
      typeof nombre === 'string' ? primeros(nombre.trim(), MAXIMO_NOMBRE_SOLUCION) : '';
    soluciones.push(limpio === '' ? { id } : { id, nombre: limpio });
  }
  return soluciones.length > 0 ? soluciones : solucionesDeSerie();
}

/** Whether one of the person's products is the catalog entry with this key. */
export function cubreLaClave(
  producto: Pick<Producto, 'clave' | 'servicio'>,
  clave: string,
): boolean {
  if (producto.clave === clave || producto.servicio === clave) return true;
  // A product that names its service is that service and nothing else.
  if (esClaveDeServicio(producto.servicio)) return false;
  return (
    producto.clave.includes(clave) || (clave === 'estadisticas' && producto.clave.includes('estad'))
  );
}

export interface ListaDeProductos {
  lista: readonly Pick<Producto, 'clave' | 'servicio'>[];
  cargando: boolean;
  error: string | null;
}

/** The catalog entries that the workspace lacks; none until the person's list is known. */
export function productosNoIncluidos(
  catalogo: readonly EntradaDeCatalogo[],
  productos: ListaDeProductos,
): EntradaDeCatalogo[] {
  const { lista, cargando, error } = productos;
  if (cargando || error !== null || lista.length === 0) return [];
  return catalogo.filter((entrada) => !lista.some((p) => cubreLaClave(p, entrada.clave)));
}

/**
 * Callers that arrive while a call is in flight share its result; after it settles, the next
 * caller starts a new one.
 */
export function compartirEnCurso<T>(llamar: () => Promise<T>): () => Promise<T> {
  let enCurso: Promise<T> | null = null;
  return () => {
    enCurso ??= llamar().finally(() => {
      enCurso = null;
    });
    return enCurso;
  };
}

export interface EtiquetaDeServicio {
  servicio: ClaveDeServicio;
  etiqueta: string;
}

/** Every tag of every service, dealt in turns: the n-th tag of each service, in service order. */
export function nubeDeEtiquetas(): EtiquetaDeServicio[] {
  const nube: EtiquetaDeServicio[] = [];
  const vueltas = Math.max(...CLAVES_DE_SERVICIO.map((s) => etiquetasDeServicio[s].length));
  for (let n = 0; n < vueltas; n++) {
    for (const servicio of CLAVES_DE_SERVICIO) {
      const etiqueta = etiquetasDeServicio[servicio][n];
      if (etiqueta !== undefined) nube.push({ servicio, etiqueta });
    }
  }
  return nube;
}
