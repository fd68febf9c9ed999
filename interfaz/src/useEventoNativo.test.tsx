import { act } from 'react';
import { afterEach, expect, it } from 'vitest';
import { fijarTransporte } from './puente';
import { pintar } from './pruebas/pintar';
import { crearTransporteFalso, vaciarCola } from './pruebas/transporteFalso';
import { useEventoNativo } from './useEventoNativo';

afterEach(() => fijarTransporte(null));

function Oyente({ recibidas }: { recibidas: unknown[] }) {
  useEventoNativo('producto-listo', (carga) => recibidas.push(carga));
  return null;
}

it('el oyente vive lo que vive la vista, aunque su registro termine después de quitarla', async () => {
  const falso = crearTransporteFalso();
  fijarTransporte(falso);
  const recibidas: unknown[] = [];

  const primera = await pintar(<Oyente recibidas={recibidas} />);
  await act(vaciarCola);
  falso.emitir('producto-listo', 'crm');
  await primera.quitar();
  falso.emitir('producto-listo', 'tareas');
  expect(recibidas).toEqual(['crm']);
  expect(falso.oyentes('producto-listo')).toBe(0);

  falso.registroDiferido = true;
  const segunda = await pintar(<Oyente recibidas={recibidas} />);
  await segunda.quitar();
  falso.completarRegistros();
  await vaciarCola();
  expect(falso.oyentes('producto-listo')).toBe(0);
});
