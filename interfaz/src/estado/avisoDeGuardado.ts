// A save that did not reach the disk, told in the top bar for a while: the person must not
// believe that a setting, or the product to open next time, was kept when it was not.
import { create } from 'zustand';
import { escuchar } from '../puente';

export type QueNoSeGuardo = 'ajustes' | 'ultimoProducto';

export interface AlmacenDeAvisoDeGuardado {
  aviso: QueNoSeGuardo | null;
  /** The configuration folder is read-only (rather than the disk full). */
  soloLectura: boolean;
  /**
   * Tells what was lost; `soloLectura` when the native side said why. Without it, a notice of the
   * same thing already shown keeps its reason: the native word may come before the failed call.
   */
  avisar(que: QueNoSeGuardo, soloLectura?: boolean): void;
  cerrar(): void;
}

export const DURACION_DEL_AVISO_DE_GUARDADO_MS = 10000;

export function crearAlmacenDeAvisoDeGuardado() {
  let temporizador: ReturnType<typeof setTimeout> | null = null;
  return create<AlmacenDeAvisoDeGuardado>()((set, get) => ({
    aviso: null,
    soloLectura: false,
    avisar(aviso, soloLectura) {
      const razon = soloLectura ?? (get().aviso === aviso && get().soloLectura);
      set({ aviso, soloLectura: razon });
      if (temporizador !== null) clearTimeout(temporizador);
      temporizador = setTimeout(() => {
        temporizador = null;
        set({ aviso: null, soloLectura: false });
      }, DURACION_DEL_AVISO_DE_GUARDADO_MS);
    },
    cerrar: () => set({ aviso: null, soloLectura: false }),
  }));
}

export const useAvisoDeGuardado = crearAlmacenDeAvisoDeGuardado();

const QUE: Record<string, QueNoSeGuardo> = {
  ajustes: 'ajustes',
  'ultimo-producto': 'ultimoProducto',
};

/** Follows "guardado-fallido" (a setting or the last product could not be stored). */
export function registrarAvisoDeGuardado(almacen = useAvisoDeGuardado): void {
  escuchar('guardado-fallido', (carga) => {
    if (carga === null || typeof carga !== 'object') return;
    const { que, soloLectura } = carga as Record<string, unknown>;
    const cual = typeof que === 'string' ? QUE[que] : undefined;
    if (cual !== undefined) almacen.getState().avisar(cual, soloLectura === true);
  }).catch(() => {});
}
