import { useAjustes } from '../estado/ajustes';
import { PREFIJO_DE_PRODUCTO } from './rutaDeProducto';

/** The till page of the invoicing product. */
export const RUTA_DE_CAJA = '/tpv';

export type Navegar = (destino: string) => void;

/** The key under which the product host shows the web panel's account deletion page. */
export const CLAVE_DE_BAJA = 'cuenta-eliminar';

/** Every place that opens a product goes through here: it becomes the most recent, then its route. */
export function irAProducto(clave: string, navegar: Navegar, ruta?: string | null): void {
  useAjustes.getState().marcarReciente(clave);
  const consulta = ruta == null ? '' : `?ruta=${encodeURIComponent(ruta)}`;
  navegar(`${PREFIJO_DE_PRODUCTO}${clave}${consulta}`);
}

/** The web panel's account deletion page, shown by the product host under its own key. */
export function irABajaDeCuenta(navegar: Navegar): void {
  navegar(PREFIJO_DE_PRODUCTO + CLAVE_DE_BAJA);
}
