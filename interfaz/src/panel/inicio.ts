// The words and picks of the home panel that depend on nothing but their inputs.
import type { Producto } from '../registros';
import { clasificarServicio, type ClaseDeServicio } from './servicios';

export const MAXIMO_CONTINUAR = 3;

export { fechaDeHoy, nombreDeSaludo, periodoDelDia, type PeriodoDelDia } from './saludo';

/** The recently opened products that the person still has, in recent order, at most three. */
export function productosParaContinuar(
  recientes: readonly string[],
  lista: readonly Producto[],
): Producto[] {
  const elegidos: Producto[] = [];
  for (const clave of recientes) {
    const producto = lista.find((p) => p.clave === clave);
    if (producto) elegidos.push(producto);
    if (elegidos.length === MAXIMO_CONTINUAR) break;
  }
  return elegidos;
}

export function primeroDeClase(
  lista: readonly Producto[],
  clase: ClaseDeServicio,
): Producto | undefined {
  return lista.find((p) => clasificarServicio(p) === clase);
}
