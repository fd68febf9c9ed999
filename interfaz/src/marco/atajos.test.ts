// @vitest-environment node
import { expect, it } from 'vitest';
import { atajoDeBarra, type TeclaPulsada } from './atajos';

const ctrl = (key: string, extra: Partial<TeclaPulsada> = {}): TeclaPulsada => ({
  key,
  ctrlKey: true,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...extra,
});

const TRES = ['crm', 'tareas', 'facturacion'];

it.each([
  ['Ctrl+, abre los ajustes', ctrl(','), TRES, { tipo: 'ajustes' }],
  ['Ctrl+1 va al inicio', ctrl('1'), [], { tipo: 'inicio' }],
  ['Meta+1 también', ctrl('1', { ctrlKey: false, metaKey: true }), [], { tipo: 'inicio' }],
  ['Ctrl+2 abre el primer producto', ctrl('2'), TRES, { tipo: 'producto', clave: 'crm' }],
  ['Ctrl+4 abre el tercero', ctrl('4'), TRES, { tipo: 'producto', clave: 'facturacion' }],
  ['Ctrl+2 sin productos no hace nada', ctrl('2'), [], null],
  ['Ctrl+5 con tres productos no hace nada', ctrl('5'), TRES, null],
  ['Ctrl+0 no es de la barra', ctrl('0'), TRES, null],
  ['con Alt no actúa', ctrl(',', { altKey: true }), TRES, null],
  ['con Mayúsculas no actúa', ctrl('1', { shiftKey: true }), TRES, null],
  ['sin Ctrl ni Meta no actúa', ctrl('2', { ctrlKey: false }), TRES, null],
])('%s', (_nombre, tecla, claves, esperado) => {
  expect(atajoDeBarra(tecla, claves)).toEqual(esperado);
});
