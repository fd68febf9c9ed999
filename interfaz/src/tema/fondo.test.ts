import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { fijarTransporte } from '../puente';
import { crearTransporteFalso, type TransporteFalso } from '../pruebas/transporteFalso';
import { crearAplicadorDeFondo } from './fondo';

let falso: TransporteFalso;
let raiz: HTMLElement;

beforeEach(() => {
  falso = crearTransporteFalso();
  falso.automaticas.set('window_set_backdrop', () => null);
  fijarTransporte(falso);
  raiz = document.createElement('html');
});
afterEach(() => fijarTransporte(null));

const enviados = () => falso.de('window_set_backdrop').map((l) => l.argumentos);

describe('fondo de la ventana', () => {
  it('sin fondo del sistema nunca se marca la página y se envía una sola vez "apagado"', async () => {
    falso.automaticas.set('window_backdrop_kind', () => 'none');
    const aplicarFondo = crearAplicadorDeFondo(raiz);
    await aplicarFondo(false);
    await aplicarFondo(true);
    await aplicarFondo(false);
    expect(raiz.hasAttribute('data-vibrancy')).toBe(false);
    expect(enviados()).toEqual([{ enabled: false, dark: false }]);
    expect(falso.de('window_backdrop_kind')).toHaveLength(1);
  });

  it('con mica se envía una llamada por cambio de oscuro y ninguna si no cambia', async () => {
    falso.automaticas.set('window_backdrop_kind', () => 'mica');
    const aplicarFondo = crearAplicadorDeFondo(raiz);
    await aplicarFondo(false);
    await aplicarFondo(false);
    await aplicarFondo(true);
    await aplicarFondo(false);
    expect(raiz.getAttribute('data-vibrancy')).toBe('on');
    expect(enviados()).toEqual([
      { enabled: true, dark: false },
      { enabled: true, dark: true },
      { enabled: true, dark: false },
    ]);
  });

  it('un fallo quita la transparencia y la siguiente llamada lo vuelve a intentar', async () => {
    falso.automaticas.set('window_backdrop_kind', () => 'mica');
    falso.automaticas.set('window_set_backdrop', () => {
      throw 'no se pudo aplicar el material';
    });
    const aplicarFondo = crearAplicadorDeFondo(raiz);
    await aplicarFondo(true);
    expect(raiz.hasAttribute('data-vibrancy')).toBe(false);
    falso.automaticas.set('window_set_backdrop', () => null);
    await aplicarFondo(true);
    expect(raiz.getAttribute('data-vibrancy')).toBe('on');
    expect(enviados()).toHaveLength(2);
  });

  it('si no se sabe el tipo de fondo cuenta como "none"', async () => {
    falso.automaticas.set('window_backdrop_kind', () => {
      throw { kind: 'interno', message: '' };
    });
    const aplicarFondo = crearAplicadorDeFondo(raiz);
    await aplicarFondo(true);
    expect(enviados()).toEqual([{ enabled: false, dark: true }]);
  });

  it('dos cambios rápidos llegan en orden, cada uno cuando el anterior ha terminado', async () => {
    falso.automaticas.set('window_backdrop_kind', () => 'mica');
    falso.automaticas.delete('window_set_backdrop');
    const aplicarFondo = crearAplicadorDeFondo(raiz);
    const primero = aplicarFondo(true);
    const segundo = aplicarFondo(false);
    await Promise.resolve();
    await new Promise((r) => setTimeout(r, 0));
    expect(enviados()).toEqual([{ enabled: true, dark: true }]);
    falso.pendiente('window_set_backdrop').resolver();
    await primero;
    await new Promise((r) => setTimeout(r, 0));
    expect(enviados()).toEqual([
      { enabled: true, dark: true },
      { enabled: true, dark: false },
    ]);
    falso.pendiente('window_set_backdrop').resolver();
    await segundo;
  });
});
