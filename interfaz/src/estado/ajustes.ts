import { create } from 'zustand';
import { invocar } from '../puente';
import type { Ajustes } from '../registros';
import { tomarAdelantada } from './adelantadas';
import { useAvisoDeGuardado, type AlmacenDeAvisoDeGuardado } from './avisoDeGuardado';

export type { Ajustes, ElementoPortapapeles, TemaElegido } from '../registros';

export interface EstadoDeAjustes extends Ajustes {
  /** Product zoom in force (automatic or chosen); never saved. */
  zoomEfectivo: number;
  cargar(): Promise<void>;
  cambiar(cambio: Partial<Ajustes>): void;
  marcarReciente(clave: string): void;
  fijarZoomEfectivo(zoom: number): void;
}

const CLAVES: readonly (keyof Ajustes)[] = [
  'tema',
  'zoomUi',
  'zoomProductos',
  'recientes',
  'portapapeles',
  'cerrarEnBandeja',
];

export const ESPERA_DE_GUARDADO_MS = 300;
export const MAXIMO_DE_RECIENTES = 6;

function soloAjustes(valor: unknown): Partial<Ajustes> {
  const parcial: Partial<Ajustes> = {};
  if (valor === null || typeof valor !== 'object' || Array.isArray(valor)) return parcial;
  for (const clave of CLAVES) {
    if (clave in valor)
      (parcial as Record<string, unknown>)[clave] = (valor as Record<string, unknown>)[clave];
  }
  return parcial;
}

/**
 * The settings store. A change shows at once and is saved 300 ms after the last one (the tray
 * setting at once, since the native close handler reads it from the file). Saves are held until
 * the first read has answered: a save before that would overwrite the file with start-up
 * defaults, the saved clipboard entries among them. A change made while a read or a save is on
 * its way is not undone by that answer. A save that fails (a full disk) is told to the person
 * and the controls go back to what the file holds, so nothing looks kept that is not.
 */
export function crearAlmacenDeAjustes(
  avisos: Pick<AlmacenDeAvisoDeGuardado, 'avisar'> = useAvisoDeGuardado.getState(),
) {
  let temporizador: ReturnType<typeof setTimeout> | null = null;
  let leido = false;
  let guardadoRetenido = false;
  // How many times each key was changed here: an answer only brings in a key that nobody
  // changed after the request left.
  const cambios = new Map<keyof Ajustes, number>();

  const contar = (): Map<keyof Ajustes, number> => new Map(cambios);
  const sinTocarDesde = (respuesta: Partial<Ajustes>, antes: Map<keyof Ajustes, number>) => {
    const fusion: Partial<Ajustes> = {};
    for (const [clave, valor] of Object.entries(respuesta) as [keyof Ajustes, unknown][]) {
      if ((cambios.get(clave) ?? 0) === (antes.get(clave) ?? 0)) {
        (fusion as Record<string, unknown>)[clave] = valor;
      }
    }
    return fusion;
  };

  return create<EstadoDeAjustes>()((set, get) => {
    const guardar = async (): Promise<void> => {
      if (!leido) {
        guardadoRetenido = true;
        return;
      }
      const { tema, zoomUi, zoomProductos, recientes, portapapeles, cerrarEnBandeja } = get();
      const ajustes: Ajustes = {
        tema,
        zoomUi,
        zoomProductos,
        recientes,
        portapapeles,
        cerrarEnBandeja,
      };
      const antes = contar();
      try {
        const respuesta = await invocar('ajustes_guardar', { ajustes });
        set(sinTocarDesde(soloAjustes(respuesta), antes));
      } catch {
        avisos.avisar('ajustes');
        try {
          const guardados = await invocar('ajustes_leer', {});
          set(sinTocarDesde(soloAjustes(guardados), antes));
        } catch {
          // With nothing read, the values shown stay; the next save writes them.
        }
      }
    };

    return {
      tema: 'sistema',
      zoomUi: 1,
      zoomProductos: null,
      recientes: [],
      portapapeles: [],
      cerrarEnBandeja: false,
      zoomEfectivo: 1,

      async cargar() {
        const antes = contar();
        try {
          const respuesta = await (tomarAdelantada('ajustes_leer') ?? invocar('ajustes_leer', {}));
          set(sinTocarDesde(soloAjustes(respuesta), antes));
        } catch {
          // Defaults stay, and so do held saves: with no record read, a save would wipe it.
          return;
        }
        leido = true;
        if (guardadoRetenido) {
          guardadoRetenido = false;
          void guardar();
        }
      },

      cambiar(cambio) {
        const limpio = soloAjustes(cambio);
        for (const clave of Object.keys(limpio) as (keyof Ajustes)[]) {
          cambios.set(clave, (cambios.get(clave) ?? 0) + 1);
        }
        set(limpio);
        if (temporizador !== null) {
          clearTimeout(temporizador);
          temporizador = null;
        }
        if ('cerrarEnBandeja' in limpio) {
          void guardar();
        } else {
          temporizador = setTimeout(() => {
            temporizador = null;
            void guardar();
          }, ESPERA_DE_GUARDADO_MS);
        }
      },

      marcarReciente(clave) {
        const { recientes, cambiar } = get();
        if (recientes[0] === clave) return;
        cambiar({
          recientes: [clave, ...recientes.filter((k) => k !== clave)].slice(0, MAXIMO_DE_RECIENTES),
        });
      },

      fijarZoomEfectivo(zoom) {
        set({ zoomEfectivo: zoom });
      },
    };
  });
}

export type AlmacenDeAjustes = ReturnType<typeof crearAlmacenDeAjustes>;

export const useAjustes = crearAlmacenDeAjustes();
