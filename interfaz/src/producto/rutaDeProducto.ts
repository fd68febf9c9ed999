/** The product route: "/p/" followed by the product key. */
export const PREFIJO_DE_PRODUCTO = '/p/';

export function esRutaDeProducto(ruta: string): boolean {
  return ruta.startsWith(PREFIJO_DE_PRODUCTO);
}

/** Whether the route path shows exactly this product. */
export function esRutaDe(ruta: string, clave: string): boolean {
  return ruta === PREFIJO_DE_PRODUCTO + clave;
}
