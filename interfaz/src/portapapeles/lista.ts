// The clipboard history: pure changes of the list of entries.
import type { ElementoPortapapeles } from '../registros';

export const MAXIMO_DE_ENTRADAS = 12;

/** A version 4 UUID, or time and random digits where the page has no generator. */
export function nuevoId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function')
    return crypto.randomUUID();
  return `${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

/** Pinned entries first; each group keeps its order. */
export function ordenarFijados(lista: readonly ElementoPortapapeles[]): ElementoPortapapeles[] {
  return [...lista.filter((e) => e.fijado), ...lista.filter((e) => !e.fijado)];
}

/** A newly read text goes first in its group, reusing its entry when it is already listed. */
export function capturar(
  lista: readonly ElementoPortapapeles[],
  texto: string,
  id: () => string = nuevoId,
): ElementoPortapapeles[] {
  const existente = lista.find((e) => e.texto === texto);
  const entrada = existente ?? { id: id(), texto, etiqueta: null, fijado: false };
  return ordenarFijados([entrada, ...lista.filter((e) => e !== entrada)]).slice(
    0,
    MAXIMO_DE_ENTRADAS,
  );
}

export function alternarFijado(
  lista: readonly ElementoPortapapeles[],
  id: string,
): ElementoPortapapeles[] {
  return ordenarFijados(lista.map((e) => (e.id === id ? { ...e, fijado: !e.fijado } : e)));
}

export function borrar(lista: readonly ElementoPortapapeles[], id: string): ElementoPortapapeles[] {
  return lista.filter((e) => e.id !== id);
}
