import { useAjustes } from '../estado/ajustes';

export type Navegar = (destino: string) => void;

/** Every place that opens a product goes through here: it becomes the most recent, then its route. */
export function irAProducto(clave: string, navegar: Navegar, ruta?: string | null): void {
  useAjustes.getState().marcarReciente(clave);
  const consulta = ruta == null ? '' : `?ruta=${encodeURIComponent(ruta)}`;
  navegar(`/p/${clave}${consulta}`);
}

/** The web panel's account deletion page, shown by the product host under its own key. */
export function irABajaDeCuenta(navegar: Navegar): void {
  navegar('/p/cuenta-eliminar');
}
