// The outcome of the latest download, shown for 12 seconds in the top bar.
import { create } from 'zustand';
import { escuchar, invocar } from '../puente';

export interface AvisoDescarga {
  nombre: string;
  ok: boolean;
  bloqueada: boolean;
}

export interface AlmacenDeAvisoDeDescarga {
  aviso: AvisoDescarga | null;
  /** Finished downloads of this run: the recent-documents list follows it. */
  revision: number;
  recibir(aviso: AvisoDescarga): void;
  cerrar(): void;
  mostrar(): void;
}

export const DURACION_DEL_AVISO_MS = 12000;

function esAviso(carga: unknown): carga is AvisoDescarga {
  if (carga === null || typeof carga !== 'object') return false;
  const { nombre, ok, bloqueada } = carga as Record<string, unknown>;
  return typeof nombre === 'string' && typeof ok === 'boolean' && typeof bloqueada === 'boolean';
}

export function crearAlmacenDeAvisoDeDescarga() {
  let temporizador: ReturnType<typeof setTimeout> | null = null;
  return create<AlmacenDeAvisoDeDescarga>()((set) => ({
    aviso: null,
    revision: 0,
    recibir(aviso) {
      set((s) => ({ aviso, revision: aviso.ok ? s.revision + 1 : s.revision }));
      if (temporizador !== null) clearTimeout(temporizador);
      temporizador = setTimeout(() => {
        temporizador = null;
        set({ aviso: null });
      }, DURACION_DEL_AVISO_MS);
    },
    cerrar: () => set({ aviso: null }),
    mostrar() {
      invocar('mostrar_descarga', {}).catch(() => {});
    },
  }));
}

export const useAvisoDeDescarga = crearAlmacenDeAvisoDeDescarga();

/** Follows "descarga-terminada" for the whole run of the main window's page. */
export function registrarAvisoDeDescargas(almacen = useAvisoDeDescarga): void {
  escuchar('descarga-terminada', (carga) => {
    if (esAviso(carga)) almacen.getState().recibir(carga);
  }).catch(() => {});
}
