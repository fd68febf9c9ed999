import { create, type StoreApi, type UseBoundStore } from 'zustand';
import { tipoDeError } from '../errores';
import { invocar } from '../puente';
import type { Producto } from '../registros';
import { useSesion, type AlmacenDeSesion } from './sesion';

export type { Producto } from '../registros';

export interface AlmacenDeProductos {
  lista: Producto[];
  cargando: boolean;
  /** Error kind of the last failed load, or null. */
  error: string | null;
  cargar(): Promise<void>;
  vaciar(): Promise<void>;
}

type Sesion = UseBoundStore<StoreApi<AlmacenDeSesion>>;

export function crearAlmacenDeProductos(sesion: Sesion) {
  return create<AlmacenDeProductos>()((set, get) => ({
    lista: [],
    cargando: false,
    error: null,

    async cargar() {
      // A burst of triggers (sign-in, back online, a renewed session) makes one request.
      if (get().cargando) return;
      set({ cargando: true, error: null });
      try {
        const lista = await invocar('productos_de_la_persona', {});
        set({ lista: Array.isArray(lista) ? lista : [], cargando: false });
      } catch (rechazo) {
        const tipo = tipoDeError(rechazo);
        set({ cargando: false, error: tipo });
        if (tipo === 'unauthorized') void sesion.getState().recuperar();
      }
    },

    async vaciar() {
      set({ lista: [], error: null });
      try {
        await invocar('cerrar_producto', {});
      } catch {
        // The native side closes the views on sign-out anyway.
      }
    },
  }));
}

export type AlmacenProductos = ReturnType<typeof crearAlmacenDeProductos>;

/** The products follow the session: a sign-in loads them, a sign-out empties them. */
export function seguirSesion(productos: AlmacenProductos, sesion: Sesion): () => void {
  return sesion.subscribe((actual, anterior) => {
    if (actual.estado === anterior.estado) return;
    if (actual.estado === 'dentro') void productos.getState().cargar();
    else if (actual.estado === 'fuera') void productos.getState().vaciar();
  });
}

export const useProductos = crearAlmacenDeProductos(useSesion);
