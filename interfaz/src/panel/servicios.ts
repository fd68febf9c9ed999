// The six services of the suite, and what every product button, tile, cover and palette entry
// takes from them: a class, a hue and an icon.
import {
  Box,
  Calculator,
  ChartColumn,
  Clock,
  ListChecks,
  Mail,
  Users,
  type LucideIcon,
} from 'lucide-react';

export const CLAVES_DE_SERVICIO = [
  'crm',
  'tareas',
  'fichaje',
  'facturacion',
  'estadisticas',
  'correo',
] as const;

export type ClaveDeServicio = (typeof CLAVES_DE_SERVICIO)[number];
export type ClaseDeServicio = ClaveDeServicio | 'otro';

export interface Servicio {
  servicio: ClaseDeServicio;
  /** Hue in degrees (OKLCH). */
  tono: number;
  icono: LucideIcon;
}

/** One entry per service, in the fixed order. */
export const serviciosConocidos: readonly Servicio[] = [
  { servicio: 'crm', tono: 255, icono: Users },
  { servicio: 'tareas', tono: 160, icono: ListChecks },
  { servicio: 'fichaje', tono: 75, icono: Clock },
  { servicio: 'facturacion', tono: 300, icono: Calculator },
  { servicio: 'estadisticas', tono: 215, icono: ChartColumn },
  { servicio: 'correo', tono: 245, icono: Mail },
];

export const servicioOtro: Servicio = { servicio: 'otro', tono: 25, icono: Box };

/** The feature tags of each service, in order; names and details are translation keys. */
export const etiquetasDeServicio: Readonly<Record<ClaveDeServicio, readonly string[]>> = {
  crm: [
    'contactos',
    'oportunidades',
    'kanban',
    'agenda',
    'automatizaciones',
    'campanas',
    'modulos',
    'sinConexion',
    'escaner',
  ],
  tareas: ['proyectos', 'tableros', 'equipo'],
  fichaje: ['fichar', 'kiosco', 'horarios', 'informes'],
  facturacion: [
    'presupuestos',
    'facturas',
    'gastosFoto',
    'cobros',
    'cuotas',
    'catalogo',
    'verifactu',
  ],
  estadisticas: ['visitas', 'fuentes', 'eventos'],
  correo: ['bandeja'],
};

export function esClaveDeServicio(valor: unknown): valor is ClaveDeServicio {
  return typeof valor === 'string' && (CLAVES_DE_SERVICIO as readonly string[]).includes(valor);
}

/** What a product needs to be classified: its key and the service the panel declared, if any. */
export interface Clasificable {
  clave: string;
  servicio?: string | null;
}

/** The product's service: the declared one when it is known, else guessed from its key. */
export function clasificarServicio(producto: Clasificable): ClaseDeServicio {
  if (esClaveDeServicio(producto.servicio)) return producto.servicio;
  // Keys such as "estad-web" name analytics without the whole word.
  if (producto.clave.includes('estad')) return 'estadisticas';
  return CLAVES_DE_SERVICIO.find((clave) => producto.clave.includes(clave)) ?? 'otro';
}

export function servicioDeClase(clase: ClaseDeServicio): Servicio {
  return serviciosConocidos.find((s) => s.servicio === clase) ?? servicioOtro;
}

export function claseDeServicio(producto: Clasificable): Servicio {
  return servicioDeClase(clasificarServicio(producto));
}

export interface ColoresDeTono {
  /** The hue tile: a soft background and the icon's colour, which follows the theme. */
  tile: { fondo: string; frente: string };
  /** Rings, shadows and dots. */
  brillo: string;
}

export function coloresDeTono(tono: number): ColoresDeTono {
  return {
    tile: { fondo: `oklch(0.7 0.13 ${tono} / 0.16)`, frente: `oklch(var(--l-tinte) 0.15 ${tono})` },
    brillo: `oklch(0.7 0.15 ${tono} / 0.45)`,
  };
}

/** A stable hue for a catalog key that is not one of the services. */
export function tonoDeClave(clave: string): number {
  let valor = 0;
  for (const caracter of clave) valor = (valor * 31 + caracter.codePointAt(0)!) % 360;
  return valor;
}
