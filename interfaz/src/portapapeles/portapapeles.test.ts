import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ElementoPortapapeles } from '../registros';
import { crearCaptura, PAUSA_DE_CAPTURA_MS } from './captura';
import { alternarFijado, borrar, capturar } from './lista';

const entrada = (texto: string, fijado = false): ElementoPortapapeles => ({
  id: texto,
  texto,
  etiqueta: null,
  fijado,
});
const textos = (lista: readonly ElementoPortapapeles[]) =>
  lista.map((e) => (e.fijado ? `*${e.texto}` : e.texto));
const conId = (texto: string) => () => texto;

describe('clipboard list', () => {
  it.each([
    [
      'a new text goes first after the pinned ones',
      [entrada('p', true), entrada('a')],
      'b',
      ['*p', 'b', 'a'],
    ],
    [
      'a listed text moves up without a copy',
      [entrada('a'), entrada('b'), entrada('c')],
      'c',
      ['c', 'a', 'b'],
    ],
    [
      'a listed pinned text moves to the front of the pinned',
      [entrada('p', true), entrada('q', true), entrada('a')],
      'q',
      ['*q', '*p', 'a'],
    ],
    [
      'the 13th drops the oldest unpinned',
      Array.from({ length: 12 }, (_, i) => entrada(`t${i}`)),
      'n',
      ['n', ...Array.from({ length: 11 }, (_, i) => `t${i}`)],
    ],
    [
      'with 12 pinned a new text is not kept',
      Array.from({ length: 12 }, (_, i) => entrada(`t${i}`, true)),
      'n',
      Array.from({ length: 12 }, (_, i) => `*t${i}`),
    ],
  ])('%s', (_caso, lista, texto, esperado) =>
    expect(textos(capturar(lista, texto, conId(texto)))).toEqual(esperado),
  );

  it('a captured entry keeps its id; pin, unpin and delete keep the others in order', () => {
    const lista = [entrada('a'), entrada('b'), entrada('c')];
    expect(capturar(lista, 'b', () => 'otro')[0].id).toBe('b');
    const fijada = alternarFijado(lista, 'c');
    expect(textos(fijada)).toEqual(['*c', 'a', 'b']);
    expect(textos(alternarFijado(alternarFijado(fijada, 'a'), 'c'))).toEqual(['*a', 'c', 'b']);
    expect(textos(borrar(fijada, 'a'))).toEqual(['*c', 'b']);
  });
});

describe('capture loop', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  // The clipboard answers from `respuestas` in turn; an Error in it is a failed read.
  function preparar(respuestas: (string | Error)[]) {
    const capturados: string[] = [];
    const errores: boolean[] = [];
    let lecturas = 0;
    const captura = crearCaptura({
      leer: () => {
        const r = respuestas[Math.min(lecturas++, respuestas.length - 1)];
        return r instanceof Error ? Promise.reject(r) : Promise.resolve(r);
      },
      alCapturar: (t) => capturados.push(t),
      alFallar: (f) => errores.push(f),
    });
    return { captura, capturados, errores, lecturas: () => lecturas };
  }

  it('reads at once and every 1.5 s, takes only new texts with content, and survives failures', async () => {
    const p = preparar(['hola', 'hola', '   ', new Error('ocupado'), 'adiós', 'hola']);
    p.captura.encender();
    await vi.advanceTimersByTimeAsync(0);
    expect(p.capturados).toEqual(['hola']);
    await vi.advanceTimersByTimeAsync(PAUSA_DE_CAPTURA_MS - 1);
    expect(p.lecturas()).toBe(1);
    await vi.advanceTimersByTimeAsync(PAUSA_DE_CAPTURA_MS * 5);
    expect(p.lecturas()).toBe(6);
    expect(p.capturados).toEqual(['hola', 'adiós', 'hola']);
    expect(p.errores).toEqual([false, false, false, true, false, false]);
    p.captura.apagar();
  });

  it('switching off drops the read on its way and stops; on again reads at once but not the same text', async () => {
    let soltar: (texto: string) => void = () => {};
    const pendientes: string[] = ['uno'];
    const capturados: string[] = [];
    let lecturas = 0;
    const captura = crearCaptura({
      leer: () => {
        lecturas++;
        return pendientes.length
          ? Promise.resolve(pendientes.shift()!)
          : new Promise((r) => (soltar = r));
      },
      alCapturar: (t) => capturados.push(t),
      alFallar: () => {},
    });
    captura.encender();
    await vi.advanceTimersByTimeAsync(PAUSA_DE_CAPTURA_MS);
    expect(lecturas).toBe(2);
    captura.apagar();
    soltar('dos');
    await vi.advanceTimersByTimeAsync(PAUSA_DE_CAPTURA_MS * 4);
    expect(lecturas).toBe(2);
    expect(capturados).toEqual(['uno']);

    pendientes.push('uno');
    captura.encender();
    await vi.advanceTimersByTimeAsync(0);
    expect(lecturas).toBe(3);
    expect(capturados).toEqual(['uno']);
    captura.apagar();
  });
});
