// The records that cross the bridge, with the keys the native side reads and writes. The
// generated command types (`ordenes.generado.ts`) name the argument records by these names.

export type TemaElegido = 'sistema' | 'claro' | 'oscuro';

export interface ElementoPortapapeles {
  id: string;
  texto: string;
  etiqueta: string | null;
  fijado: boolean;
}

/** The settings record, with exactly the keys of the settings file. */
export interface Ajustes {
  tema: TemaElegido | string;
  zoomUi: number;
  zoomProductos: number | null;
  recientes: string[];
  portapapeles: ElementoPortapapeles[];
  cerrarEnBandeja: boolean;
}

/** The signed-in person. */
export interface Persona {
  email: string;
  nombre: string | null;
}

/** One product of the person, as `productos_de_la_persona` answers it. */
export interface Producto {
  clave: string;
  nombre: string;
  url: string;
  icono: string | null;
  servicio: string | null;
}

/** The texts of the page the browser shows when it comes back from the sign-in. */
export interface TextosDeVuelta {
  titulo: string;
  cuerpo: string;
  error: string;
}

/** A product view's rectangle in physical pixels of the main window's client area. */
export interface Zona {
  x: number;
  y: number;
  ancho: number;
  alto: number;
}

/** A receipt printer connection, tagged by `tipo`. */
export type ConexionImpresora =
  | { tipo: 'cola'; nombre: string }
  | { tipo: 'com'; puerto: string }
  | { tipo: 'usb_android'; dispositivo: string }
  | { tipo: 'bluetooth_android'; direccion: string }
  | { tipo: 'archivo_prueba' };

// The printed documents. Amounts are texts exactly as the page formatted them; whole numbers
// are marked where the native reader refuses a fraction.

interface Parte {
  nombre: string;
  nif?: string | null;
}

interface Linea {
  descripcion: string;
  cantidad: string;
  importe: string;
}

interface Totales {
  grupos?: { iva_pct: string; base: string; cuota: string }[];
  base_total: string;
  cuota_iva: string;
  cuota_recargo: string;
  retencion: string;
  total_factura: string;
}

interface Ticket {
  tipo: 'ticket';
  version: number; // 0 to 255
  factura_id: number; // whole number
  tipo_factura: string;
  titulo: string;
  numero: string;
  fecha: string;
  emisor: Parte;
  cliente: Parte;
  lineas: Linea[];
  totales: Totales;
  qr?: { url: string } | null;
  pagos?: { forma: string; importe: string }[];
}

interface Pedido {
  tipo: 'pedido';
  numero: number; // whole number
  estado: string;
  lineas: { descripcion: string; cantidad: string }[];
}

interface FormaCierre {
  forma: string;
  ventas: number; // whole number
  importe: string;
  devoluciones: number; // whole number
  devuelto: string;
  entregado: string;
  cambio: string;
}

interface Cierre {
  tipo: 'cierre';
  empresa: string;
  caja: string;
  abierta: string;
  cerrada: string;
  fondo: string;
  formas: FormaCierre[];
  entradas: string;
  salidas: string;
  cajon: number; // whole number
  efectivo_esperado: string;
  contado?: string | null;
  descuadre?: string | null;
  total: string;
}

/** A document for the receipt printer, tagged by `tipo`. */
export type DocumentoImpresion = Ticket | Pedido | Cierre;
