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

const SIN_SERVICIO =
  'error interno: llavero: ningún almacén de secretos responde en este escritorio (la sesión se ' +
  'guarda en un Secret Service, como GNOME Keyring): The name org.freedesktop.secrets was not ' +
  'provided by any .service files';
const BLOQUEADO =
  'error interno: llavero: el almacén de secretos está bloqueado o rechazó la operación (hay ' +
  'que desbloquear el llavero): Cannot create an item in a locked collection';

it.each([
  [{ kind: 'interno', message: SIN_SERVICIO }, 'llavero'],
  [{ kind: 'interno', message: BLOQUEADO }, 'llaveroCerrado'],
  // Whatever else the store says, it answered.
  [{ kind: 'interno', message: 'error interno: llavero: denegado' }, 'llaveroCerrado'],
  [{ kind: 'interno', message: 'error interno: ajustes: disco lleno' }, 'interno'],
  [{ kind: 'red', message: 'error interno: llavero: no es de este tipo' }, 'red'],
  ['error interno: llavero: sin registro', 'interno'],
  [null, 'interno'],
])('tipoDeErrorDeSesion(%j) es %s', (rechazo, tipo) => {
  expect(tipoDeErrorDeSesion(rechazo)).toBe(tipo);
});
