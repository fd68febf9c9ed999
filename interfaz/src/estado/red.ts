import { create } from 'zustand';
import type { AlmacenProductos } from './productos';

export interface AlmacenDeRed {
  enLinea: boolean;
}

export function crearAlmacenDeRed(enLineaAlCargar: boolean) {
  return create<AlmacenDeRed>()(() => ({ enLinea: enLineaAlCargar }));
}

export type AlmacenRed = ReturnType<typeof crearAlmacenDeRed>;

/** Follows the page's online state; back online after a failed product list, it asks again. */
export function seguirConexion(
  red: AlmacenRed,
  productos: AlmacenProductos,
  ventana: EventTarget,
): () => void {
  const sinConexion = () => red.setState({ enLinea: false });
  const conConexion = () => {
    red.setState({ enLinea: true });
    if (productos.getState().error !== null) void productos.getState().cargar(true);
  };
  ventana.addEventListener('offline', sinConexion);
  ventana.addEventListener('online', conConexion);
  return () => {
    ventana.removeEventListener('offline', sinConexion);
    ventana.removeEventListener('online', conConexion);
  };
}

export const useRed = crearAlmacenDeRed(typeof navigator === 'undefined' ? true : navigator.onLine);
