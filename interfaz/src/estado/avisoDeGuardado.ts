// A save that did not reach the disk, told in the top bar for a while: the person must not
// believe that a setting, or the product to open next time, was kept when it was not.
import { create } from 'zustand';
import { escuchar } from '../puente';

export type QueNoSeGuardo = 'ajustes' | 'ultimoProducto';

export interface AlmacenDeAvisoDeGuardado {
  aviso: QueNoSeGuardo | null;
  avisar(que: QueNoSeGuardo): void;
  cerrar(): void;
}

export const DURACION_DEL_AVISO_DE_GUARDADO_MS = 10000;

export function crearAlmacenDeAvisoDeGuardado() {
  let temporizador: ReturnType<typeof setTimeout> | null = null;
  return create<AlmacenDeAvisoDeGuardado>()((set) => ({
    aviso: null,
    avisar(aviso) {
      set({ aviso });
      if (temporizador !== null) clearTimeout(temporizador);
      temporizador = setTimeout(() => {
        temporizador = null;
        set({ aviso: null });
      }, DURACION_DEL_AVISO_DE_GUARDADO_MS);
    },
    cerrar: () => set({ aviso: null }),
  }));
}

export const useAvisoDeGuardado = crearAlmacenDeAvisoDeGuardado();

/** Follows "guardado-fallido" (the last product could not be stored) for the whole run. */
export function registrarAvisoDeGuardado(almacen = useAvisoDeGuardado): void {
  escuchar('guardado-fallido', (carga) => {
    if (carga === 'ultimo-producto') almacen.getState().avisar('ultimoProducto');
  }).catch(() => {});
}
