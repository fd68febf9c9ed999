import { act } from 'react';
import { afterEach, beforeEach, expect, it } from 'vitest';
import { useAjustes } from '../estado/ajustes';
import { fijarTransporte } from '../puente';
import { pintar, sistemaOscuroFalso, type Pintado } from '../pruebas/pintar';
import { crearTransporteFalso, vaciarCola, type TransporteFalso } from '../pruebas/transporteFalso';
import { AplicadorDeTema } from './AplicadorDeTema';

let falso: TransporteFalso;
let pintado: Pintado | undefined;

beforeEach(() => {
  falso = crearTransporteFalso();
  falso.automaticas.set('window_backdrop_kind', () => 'mica');
  falso.automaticas.set('window_set_backdrop', () => null);
  falso.automaticas.set('plugin:window|set_theme', () => null);
  fijarTransporte(falso);
});
afterEach(async () => {
  await pintado?.quitar();
  fijarTransporte(null);
});

const temas = () => falso.de('plugin:window|set_theme').map((l) => l.argumentos.tema);
const fondos = () => falso.de('window_set_backdrop').map((l) => l.argumentos.dark);

async function fijarTema(tema: string) {
  await act(async () => {
    useAjustes.setState({ tema });
    await vaciarCola();
  });
}

it('el tema sigue a los ajustes y al sistema: clases de la raíz, tema de la ventana y fondo', async () => {
  const sistema = sistemaOscuroFalso(false);
  pintado = await pintar(<AplicadorDeTema>hola</AplicadorDeTema>);
  await act(vaciarCola);
  const raiz = document.documentElement;
  expect(raiz.classList.contains('light')).toBe(true);
  expect(temas()).toEqual([null]);
  expect(fondos()).toEqual([false]);

  // Between "sistema" and "claro" while the system is light nothing changes on the backdrop.
  await fijarTema('claro');
  await fijarTema('sistema');
  expect(temas()).toEqual([null, 'light', null]);
  expect(fondos()).toEqual([false]);

  await fijarTema('oscuro');
  expect(raiz.classList.contains('dark')).toBe(true);
  expect(raiz.classList.contains('light')).toBe(false);
  expect(temas()).toEqual([null, 'light', null, 'dark']);
  expect(fondos()).toEqual([false, true]);

  await fijarTema('sistema');
  await act(async () => {
    sistema.cambiar(true);
    await vaciarCola();
  });
  expect(raiz.classList.contains('dark')).toBe(true);
  expect(fondos()).toEqual([false, true, false, true]);
});
