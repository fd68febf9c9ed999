/**
 * One counter for the whole page: each `abrir_producto` and `ocultar_producto` takes the next
 * number (the first is 1), so the native side can tell a stale hide from a newer open.
 */
export function crearSecuencia() {
  let ultima = 0;
  return { siguiente: () => ++ultima };
}

export const secuenciaDeProductos = crearSecuencia();
