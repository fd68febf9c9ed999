import { act } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { useInterfaz } from '../estado/interfaz';
import { crearTraducciones } from '../idioma';
import { fijarTransporte } from '../puente';
import { pintar, type Pintado } from '../pruebas/pintar';
import { crearTransporteFalso, vaciarCola, type TransporteFalso } from '../pruebas/transporteFalso';
import { tablas } from '../traducciones';
import { useAvisoDeDescarga } from './avisoDeDescarga';
import DocumentosRecientes from './DocumentosRecientes';

const ES = tablas.es as { documentos: Record<string, string> };
const DOCUMENTOS = [
  { id: 2, nombre: 'presupuesto-marzo.pdf' },
  { id: 1, nombre: 'factura.pdf' },
];

let falso: TransporteFalso;
let pintado: Pintado;
beforeAll(() => crearTraducciones('es', tablas));
beforeEach(async () => {
  falso = crearTransporteFalso();
  fijarTransporte(falso);
  useInterfaz.setState({ documentosAbiertos: true });
  pintado = await pintar(<DocumentosRecientes />);
});
afterEach(async () => {
  await pintado.quitar();
  fijarTransporte(null);
});

const nombres = () =>
  [...pintado.contenedor.querySelectorAll('li button[title]')]
    .map((b) => b.textContent)
    .filter(Boolean);
const responder = (respuesta: unknown) =>
  act(async () => {
    falso.pendiente('documentos_recientes').resolver(respuesta);
    await vaciarCola();
  });

describe('recent documents', () => {
  it('lists the answer, refreshes only after a good download, and shows the empty text on a failure', async () => {
    await responder(DOCUMENTOS);
    expect(nombres()).toEqual(['presupuesto-marzo.pdf', 'factura.pdf']);
    expect(pintado.contenedor.querySelector('[role="dialog"]')?.getAttribute('aria-modal')).toBe(
      'true',
    );

    act(() =>
      useAvisoDeDescarga.getState().recibir({ nombre: 'x.exe', ok: false, bloqueada: true }),
    );
    expect(falso.de('documentos_recientes')).toHaveLength(1);
    act(() =>
      useAvisoDeDescarga.getState().recibir({ nombre: 'nuevo.csv', ok: true, bloqueada: false }),
    );
    expect(falso.de('documentos_recientes')).toHaveLength(2);
    await act(async () => {
      falso.pendiente('documentos_recientes').rechazar('sin lista');
      await vaciarCola();
    });
    expect(pintado.contenedor.textContent).toContain(ES.documentos.vacio);
  });

  it('opens and reveals by id, ignoring failures; a press on the backdrop closes, one inside does not', async () => {
    await responder(DOCUMENTOS);
    const fila = pintado.contenedor.querySelectorAll('li')[1];
    await act(async () => {
      fila.querySelector<HTMLButtonElement>('button[title="factura.pdf"]')!.click();
      fila
        .querySelector<HTMLButtonElement>(`button[aria-label="${ES.documentos.mostrar}"]`)!
        .click();
      falso.pendiente('abrir_documento').rechazar('el documento ya no está disponible');
      await vaciarCola();
    });
    expect(falso.de('abrir_documento').map((l) => l.argumentos)).toEqual([{ id: 1 }]);
    expect(falso.de('mostrar_documento').map((l) => l.argumentos)).toEqual([{ id: 1 }]);
    expect(falso.de('documentos_recientes')).toHaveLength(1);

    const dialogo = pintado.contenedor.querySelector('[role="dialog"]')!;
    act(() => {
      dialogo.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect(useInterfaz.getState().documentosAbiertos).toBe(true);
    act(() => {
      dialogo.parentElement!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect(useInterfaz.getState().documentosAbiertos).toBe(false);
  });
});
