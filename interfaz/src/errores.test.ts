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
  [{ kind: 'interno', message: SIN_SERVICIO, cause: 'sin_almacen' }, 'llavero'],
  [{ kind: 'interno', message: BLOQUEADO, cause: 'almacen_cerrado' }, 'llaveroCerrado'],
  // The cause decides, whatever the words say.
  [
    { kind: 'interno', message: 'error interno: llavero: denegado', cause: 'almacen_cerrado' },
    'llaveroCerrado',
  ],
  [{ kind: 'interno', message: BLOQUEADO, cause: 'sin_almacen' }, 'llavero'],
  [
    {
      kind: 'interno',
      message: 'error interno: no se pudo abrir el navegador: x',
      cause: 'navegador',
    },
    'navegador',
  ],
  // Without a cause the words are not read.
  [{ kind: 'interno', message: SIN_SERVICIO }, 'interno'],
  [{ kind: 'interno', message: BLOQUEADO }, 'interno'],
  [{ kind: 'interno', message: 'error interno: ajustes: disco lleno' }, 'interno'],
  [{ kind: 'interno', cause: 'toString' }, 'interno'],
  [{ kind: 'interno', cause: 7 }, 'interno'],
  [{ kind: 'red', message: 'no se pudo llegar al panel', cause: 'almacen_cerrado' }, 'red'],
  ['error interno: llavero: sin registro', 'interno'],
  [null, 'interno'],
])('tipoDeErrorDeSesion(%j) es %s', (rechazo, tipo) => {
  expect(tipoDeErrorDeSesion(rechazo)).toBe(tipo);
});
