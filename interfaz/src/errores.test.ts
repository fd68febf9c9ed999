// @vitest-environment node
import { expect, it } from 'vitest';
import { tipoDeError } from './errores';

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
