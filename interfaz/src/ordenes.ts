// The native commands as the page calls them: each name with its arguments (generated from the
// native command table) and its answer (written here, one entry per command).
import type { ArgumentosDeOrdenes } from './ordenes.generado';
import type { Ajustes, ConexionImpresora, Persona, Producto } from './registros';

/** What each command answers when it succeeds. */
interface Respuestas {
  abrir_cajon: null;
  abrir_documento: null;
  /** True when the view had loaded and shows now; false when "producto-listo" will tell. */
  abrir_producto: boolean;
  /** The settings as normalised and saved. */
  ajustes_guardar: Ajustes;
  ajustes_leer: Ajustes;
  anotar_registro: null;
  atras_producto: null;
  aviso_de_sesion: { motivo: 'caducada' | 'reentrada'; nombre: string } | null;
  bloqueo_estado: { disponible: boolean; activo: boolean };
  cancelar_login: null;
  catalogo_publico: { clave: string; nombre: string; resumen: string | null }[];
  cerrar_producto: null;
  cerrar_sesion: null;
  correo_no_leidos: { correo: string | null; total: number | null } | null;
  desbloquear: Persona | null;
  documentos_recientes: { id: number; nombre: string }[];
  elegir_impresora: null;
  enfocar_producto: null;
  enlace_pendiente: { clave: string; ruta: string | null } | null;
  entrar_quiosco: null;
  estado_app: {
    enApp: true;
    url: string;
    columnas: number;
    impresora: ConexionImpresora | null;
    modoTpv: boolean;
  };
  /** The lock's new state. */
  fijar_bloqueo: boolean;
  fijar_columnas: null;
  imprimir_documento: null;
  listar_impresoras: { tipo: string; nombre: string; id: string }[];
  login_quenlora: Persona;
  modo_tpv_estado: { activo: boolean; disponible: boolean };
  modo_tpv_fijar: null;
  mostrar_calculadora: null;
  mostrar_descarga: null;
  mostrar_documento: null;
  mover_producto: null;
  ocultar_producto: null;
  portapapeles_escribir: null;
  portapapeles_leer: string;
  productos_de_la_persona: Producto[];
  quiosco_aplicar: null;
  recargar_producto: null;
  salir_modo_tpv: null;
  salir_quiosco: null;
  sesion_actual: Persona | null;
  soluciones_publicas: { id: string; nombre: string }[];
  ultimo_producto: string | null;
  ver_catalogo_en_la_web: null;
  window_backdrop_kind: 'mica' | 'none';
  window_set_backdrop: null;
  zoom_producto: null;
}

// The answers name exactly the commands of the native table: a command missing here, or an
// answer for a name the table does not have, fails the type check on this line.
export type MismosNombres<T extends Record<keyof ArgumentosDeOrdenes, unknown> & SinSobrantes<T>> =
  T;
type SinSobrantes<T> = Record<Exclude<keyof T, keyof ArgumentosDeOrdenes>, never>;

/** Every native command by name: its wire arguments and its answer. */
export type Ordenes = {
  [N in keyof ArgumentosDeOrdenes]: {
    argumentos: ArgumentosDeOrdenes[N];
    resultado: MismosNombres<Respuestas>[N];
  };
};

export type NombreDeOrden = keyof Ordenes;
export type ArgumentosDe<N extends NombreDeOrden> = Ordenes[N]['argumentos'];
export type ResultadoDe<N extends NombreDeOrden> = Ordenes[N]['resultado'];
