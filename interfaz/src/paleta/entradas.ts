// The palette's entries and its filter.
import {
  Calculator,
  ClipboardList,
  FileText,
  House,
  LogOut,
  Settings,
  Store,
  type LucideIcon,
} from 'lucide-react';
import type { TeclaPulsada } from '../marco/atajos';
import { RUTA_DE_CAJA } from '../producto/irAProducto';
import { claseDeServicio, clasificarServicio } from '../panel/servicios';
import type { Producto } from '../registros';

export interface EntradaDePaleta {
  id: string;
  grupo: string;
  texto: string;
  icono: LucideIcon;
  ejecutar(): void;
}

/** What the entries do; the palette gives them the interface's actions. */
export interface AccionesDePaleta {
  irAlInicio(): void;
  irAProducto(clave: string, ruta?: string): void;
  abrirAjustes(): void;
  abrirPortapapeles(): void;
  abrirCalculadora(): void;
  abrirDocumentos(): void;
  salir(): void;
}

/** Home and every product first, then the actions; "Caja" only with an invoicing product, "salir" only signed in. */
export function entradasDePaleta(
  t: (clave: string) => string,
  lista: readonly Producto[],
  dentro: boolean,
  acciones: AccionesDePaleta,
): EntradaDePaleta[] {
  const ir = t('palette.groupGo');
  const hacer = t('palette.groupActions');
  const caja = lista.find((p) => clasificarServicio(p) === 'facturacion');
  const entradas: (EntradaDePaleta | false)[] = [
    { id: 'home', grupo: ir, texto: t('nav.home'), icono: House, ejecutar: acciones.irAlInicio },
    ...lista.map((p) => ({
      id: p.clave,
      grupo: ir,
      texto: p.nombre,
      icono: claseDeServicio(p).icono,
      ejecutar: () => acciones.irAProducto(p.clave),
    })),
    caja !== undefined && {
      id: 'caja',
      grupo: hacer,
      texto: t('panel.caja'),
      icono: Store,
      ejecutar: () => acciones.irAProducto(caja.clave, RUTA_DE_CAJA),
    },
    {
      id: 'ajustes',
      grupo: hacer,
      texto: t('ajustes.titulo'),
      icono: Settings,
      ejecutar: acciones.abrirAjustes,
    },
    {
      id: 'portapapeles',
      grupo: hacer,
      texto: t('portapapeles.abrir'),
      icono: ClipboardList,
      ejecutar: acciones.abrirPortapapeles,
    },
    {
      id: 'calculadora',
      grupo: hacer,
      texto: t('calculadora.abrir'),
      icono: Calculator,
      ejecutar: acciones.abrirCalculadora,
    },
    {
      id: 'documentos',
      grupo: hacer,
      texto: t('documentos.abrir'),
      icono: FileText,
      ejecutar: acciones.abrirDocumentos,
    },
    dentro && {
      id: 'salir',
      grupo: hacer,
      texto: t('login.salir'),
      icono: LogOut,
      ejecutar: acciones.salir,
    },
  ];
  return entradas.filter((e): e is EntradaDePaleta => e !== false);
}

/** Entries whose text holds the trimmed query, both in lower case; the order stays. */
export function filtrarEntradas<T extends { texto: string }>(
  entradas: readonly T[],
  consulta: string,
): T[] {
  const buscada = consulta.trim().toLowerCase();
  return entradas.filter((e) => e.texto.toLowerCase().includes(buscada));
}

/** Ctrl (or Meta) and "k" in either case toggles the palette; Alt and Shift are not looked at. */
export function esAtajoDePaleta(tecla: TeclaPulsada): boolean {
  return (tecla.ctrlKey || tecla.metaKey) && tecla.key.toLowerCase() === 'k';
}

/** The selection after an arrow key: one step, stopping at both ends. */
export function moverSeleccion(
  actual: number,
  cuantas: number,
  tecla: 'ArrowDown' | 'ArrowUp',
): number {
  if (cuantas === 0) return 0;
  return tecla === 'ArrowDown' ? Math.min(actual + 1, cuantas - 1) : Math.max(actual - 1, 0);
}
