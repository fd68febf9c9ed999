// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  pasoDeZoom,
  pasosDeZoomProductos,
  pasosDeZoomUi,
  teclaDeZoom,
  zoomAutomatico,
} from './zoom';

describe('zoom automático de los productos', () => {
  it.each([
    [1024, 1, 0.8],
    [1100, 1, 0.85],
    [1056, 1, 0.85], // exactly half-way between 0.8 and 0.85: up
    [860, 1, 0.67],
    [1600, 1, 1],
    [1024, 1.25, 1],
    [1024, 0, 0.8], // an unusable interface zoom counts as 1
    [1024, Number.NaN, 0.8],
    [0, 1, 1],
    [-5, 1, 1],
    [Number.POSITIVE_INFINITY, 1, 1],
  ])('%s de ancho con zoomUi %s da %s', (ancho, zoomUi, esperado) => {
    expect(zoomAutomatico(ancho, zoomUi)).toBe(esperado);
  });
});

describe('paso de zoom', () => {
  it.each([
    ['productos', pasosDeZoomProductos, 0.85, 'mas', 0.9],
    ['productos', pasosDeZoomProductos, 0.9, 'mas', 1],
    ['productos', pasosDeZoomProductos, 2, 'mas', 2],
    ['productos', pasosDeZoomProductos, 0.5, 'menos', 0.5],
    ['productos', pasosDeZoomProductos, 0.67, 'menos', 0.5],
    ['productos', pasosDeZoomProductos, 0.85, 'menos', 0.8],
    ['productos', pasosDeZoomProductos, 5, 'menos', 2],
    ['interfaz', pasosDeZoomUi, 1, 'mas', 1.1],
    ['interfaz', pasosDeZoomUi, 1.5, 'mas', 1.5],
    ['interfaz', pasosDeZoomUi, 0.7, 'menos', 0.7],
    ['interfaz', pasosDeZoomUi, 1.1000000000000001, 'menos', 1],
  ] as const)('%s: desde %s hacia %s da %s', (_lista, pasos, actual, direccion, esperado) => {
    expect(pasoDeZoom(pasos, actual, direccion)).toBe(esperado);
  });
});

describe('teclas de zoom', () => {
  const tecla = (key: string, extra = {}) => ({
    key,
    ctrlKey: true,
    metaKey: false,
    altKey: false,
    shiftKey: false,
    ...extra,
  });
  it.each([
    ['Ctrl +', tecla('+'), 'mas'],
    ['Ctrl = (sin Mayúsculas)', tecla('='), 'mas'],
    ['Ctrl Mayúsculas +', tecla('+', { shiftKey: true }), 'mas'],
    ['Ctrl -', tecla('-'), 'menos'],
    ['Ctrl _', tecla('_', { shiftKey: true }), 'menos'],
    ['Meta 0', tecla('0', { ctrlKey: false, metaKey: true }), 'cero'],
    ['con Alt no', tecla('+', { altKey: true }), null],
    ['sin Ctrl no', tecla('0', { ctrlKey: false }), null],
    ['otra tecla no', tecla('9'), null],
  ])('%s', (_nombre, pulsada, esperado) => {
    expect(teclaDeZoom(pulsada)).toBe(esperado);
  });
});
