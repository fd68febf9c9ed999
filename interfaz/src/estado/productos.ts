import { create, type StoreApi, type UseBoundStore } from 'zustand';
import { tipoDeErrorDeSesion } from '../errores';
import { invocar } from '../puente';
import type { Producto } from '../registros';
import { crearReintentoEscalonado } from './reintento';
import { useSesion, type AlmacenDeSesion } from './sesion';

export type { Producto } from '../registros';

export interface AlmacenDeProductos {
  lista: Producto[];
  cargando: boolean;
  /** Error kind of the last failed load ("llaveroCerrado" for a locked keyring), or null. */
  error: string | null;
  /**
   * `automatica`: asked by the interface by itself, not by the person, so the native side never
   * brings the keyring's prompt to unlock it.
   */
  cargar(automatica?: boolean): Promise<void>;
  vaciar(): Promise<void>;
}

type Sesion = UseBoundStore<StoreApi<AlmacenDeSesion>>;

/**
 * Failures that asking again later may mend: the panel or the network did not answer, or this
 * computer's clock is wrong until the person puts it right. A locked keyring is not among them:
 * it waits for the person's click, which alone may ask to unlock it.
 */
const SE_REINTENTA = new Set(['red', 'panel', 'timeout', 'interno', 'llavero', 'reloj']);

export function crearAlmacenDeProductos(sesion: Sesion) {
  // After an outage the list asks again by itself, as the session does at start, not only when
  // the browser says the network is back (an outage of the panel alone never says so).
  const reintento = crearReintentoEscalonado();
  return create<AlmacenDeProductos>()((set, get) => ({
    lista: [],
    cargando: false,
    error: null,

    async cargar(automatica = false) {
      // A burst of triggers (sign-in, back online, a renewed session) makes one request.
      if (get().cargando) return;
      reintento.anular();
      set({ cargando: true, error: null });
      try {
        const lista = await invocar('productos_de_la_persona', automatica ? { automatica } : {});
        reintento.reiniciar();
        set({ lista: Array.isArray(lista) ? lista : [], cargando: false });
      } catch (rechazo) {
        const tipo = tipoDeErrorDeSesion(rechazo);
        set({ cargando: false, error: tipo });
        if (tipo === 'unauthorized') void sesion.getState().recuperar(true);
        else if (SE_REINTENTA.has(tipo))
          reintento.programar(() => {
            if (get().error !== null && sesion.getState().estado === 'dentro')
              void get().cargar(true);
          });
      }
    },

    async vaciar() {
      reintento.anular();
      reintento.reiniciar();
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
