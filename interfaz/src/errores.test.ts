// @vitest-environment node
import { expect, it } from 'vitest';
import { tipoDeError, tipoDeErrorDeSesion } from './errores';

it.each([
  [{ kind: 'unauthorized', message: 'token caducado' }, 'unauthorized'],
  [{ kind: 'red' }, 'red'],
  [{ kind: 7 }, '7'],
  ['Command ajustes_guardar not allowed by ACL', 'interno'],
  ['Elige una impresora en Ajustes de caja', 'interno'],
  [{ message: 'sin tipo' }, 'interno'],
  [null, 'interno'],
  [undefined, 'interno'],
  [new Error('caído'), 'interno'],
])('tipoDeError(%j) es %s', (rechazo, tipo) => {
  expect(tipoDeError(rechazo)).toBe(tipo);
});

it.each([
  [{ kind: 'interno', message: 'error interno: llavero: sin servicio' }, 'llavero'],
  [{ kind: 'interno', message: 'error interno: ajustes: disco lleno' }, 'interno'],
  [{ kind: 'red', message: 'error interno: llavero: no es de este tipo' }, 'red'],
  ['error interno: llavero: sin registro', 'interno'],
  [null, 'interno'],
])('tipoDeErrorDeSesion(%j) es %s', (rechazo, tipo) => {
  expect(tipoDeErrorDeSesion(rechazo)).toBe(tipo);
});
