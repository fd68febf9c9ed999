// @vitest-environment node
import { expect, it } from 'vitest';
import { esPaginaDeCalculadora } from './pagina';

it.each([
  ['?utilidad=calculadora', true],
  ['?x=1&utilidad=calculadora', true],
  ['?utilidad=Calculadora', false],
  ['?utilidad=otra', false],
  ['', false],
])('la consulta %j %s es la calculadora', (busqueda, esperado) => {
  expect(esPaginaDeCalculadora(busqueda)).toBe(esperado);
});
