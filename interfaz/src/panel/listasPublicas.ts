import { useEffect, useState } from 'react';
import type { TFunction } from 'i18next';
import { invocar } from '../puente';
import {
  catalogoDeSerie,
  compartirEnCurso,
  normalizarCatalogo,
  normalizarSoluciones,
  solucionesDeSerie,
  type EntradaDeCatalogo,
  type Solucion,
} from './catalogo';

// Every CRM tile and the showcase may ask at once: they share one call.
const pedirCatalogo = compartirEnCurso(() => invocar('catalogo_publico', {}));
const pedirSoluciones = compartirEnCurso(() => invocar('soluciones_publicas', {}));

/**
 * A public list, asked each time the calling view is drawn; the built-in list stands in until
 * the answer, and stays after a rejected call.
 */
function useListaPublica<T>(
  pedir: () => Promise<unknown>,
  deSerie: () => T[],
  normalizar: (r: unknown) => T[],
): T[] {
  const [lista, fijarLista] = useState(deSerie);
  useEffect(() => {
    let vigente = true;
    pedir().then(
      (respuesta) => {
        if (vigente) fijarLista(normalizar(respuesta));
      },
      () => {},
    );
    return () => {
      vigente = false;
    };
  }, [pedir, normalizar]);
  return lista;
}

export function useCatalogo(): EntradaDeCatalogo[] {
  return useListaPublica(pedirCatalogo, catalogoDeSerie, normalizarCatalogo);
}

export function useSoluciones(): Solucion[] {
  return useListaPublica(pedirSoluciones, solucionesDeSerie, normalizarSoluciones);
}

/** A solution's shown name: its translation, else the name the service gave, else its id. */
export function nombreDeSolucion(t: TFunction, solucion: Solucion): string {
  return t(`escaparate.soluciones.${solucion.id}`, {
    defaultValue: solucion.nombre ?? solucion.id,
  });
}
