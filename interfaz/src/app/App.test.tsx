import { act } from 'react';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { useAjustes } from '../estado/ajustes';
import { useInterfaz } from '../estado/interfaz';
import { useProductos } from '../estado/productos';
import { crearTraducciones } from '../idioma';
import { fijarTransporte } from '../puente';
import { pintar, sistemaOscuroFalso, type Pintado } from '../pruebas/pintar';
import { crearTransporteFalso, vaciarCola, type TransporteFalso } from '../pruebas/transporteFalso';

let falso: TransporteFalso;
let pintado: Pintado;

beforeAll(async () => {
  crearTraducciones('es', {
    es: {
      nav: { search: 'Buscar', products: 'Productos' },
      topbar: { searchHint: 'Buscar o ir a…' },
      login: { cargando: 'Cargando' },
      red: { sinConexion: 'Sin conexión', sinConexionAyuda: 'Comprueba tu conexión' },
    },
    en: {},
    ca: {},
  });
  sistemaOscuroFalso(false);
  falso = crearTransporteFalso();
  fijarTransporte(falso);
  window.location.hash = '#/';
  // The layout's chunks loaded on demand: fetched up front so that they do not finish loading
  // outside the test's act, or after the test file has ended.
  await Promise.all([
    import('../portapapeles/Portapapeles'),
    import('../ajustes/Ajustes'),
    import('../documentos/DocumentosRecientes'),
  ]);
  const { default: App } = await import('./App');
  pintado = await pintar(<App />);
  // Loading the whole app page takes a while on a busy machine.
}, 30_000);

afterAll(async () => {
  await pintado.quitar();
  fijarTransporte(null);
});

beforeEach(async () => {
  await act(async () => {
    useProductos.setState({ lista: [] });
    useInterfaz.setState({ ajustesAbiertos: false, quiosco: false });
    window.location.hash = '#/';
    await vaciarCola();
  });
});

async function pulsar(key: string): Promise<KeyboardEvent> {
  const evento = new KeyboardEvent('keydown', {
    key,
    ctrlKey: true,
    bubbles: true,
    cancelable: true,
  });
  await act(async () => {
    window.dispatchEvent(evento);
    await vaciarCola();
  });
  return evento;
}

const barra = () => pintado.contenedor.querySelector('header');

describe('página de la aplicación', () => {
  it('al cargar muestra la barra y la ruta de inicio en espera', () => {
    expect(barra()).not.toBeNull();
    expect(pintado.contenedor.querySelector('[role="status"]')?.getAttribute('aria-label')).toBe(
      'Cargando',
    );
    expect(pintado.contenedor.querySelector('button[aria-label="Buscar"]')).not.toBeNull();
  });

  it('una ruta desconocida deja la barra sobre un área principal vacía', async () => {
    await act(async () => {
      window.location.hash = '#/otra/cosa';
      await new Promise((r) => setTimeout(r, 0));
    });
    expect(barra()).not.toBeNull();
    expect(pintado.contenedor.querySelector('main')?.childElementCount).toBe(0);
  });

  it('Ctrl+2 sin productos deja la tecla a la página', async () => {
    const evento = await pulsar('2');
    expect(evento.defaultPrevented).toBe(false);
    expect(window.location.hash).toBe('#/');
  });

  it('Ctrl+2 abre el primer producto y lo pone el primero de los recientes', async () => {
    await act(async () => {
      useProductos.setState({
        lista: [{ clave: 'crm', nombre: 'CRM', url: '', icono: null, servicio: 'crm' }],
      });
    });
    const evento = await pulsar('2');
    expect(evento.defaultPrevented).toBe(true);
    expect(window.location.hash).toBe('#/p/crm');
    expect(useAjustes.getState().recientes[0]).toBe('crm');
  });

  it('Ctrl+, abre los ajustes', async () => {
    const evento = await pulsar(',');
    expect(evento.defaultPrevented).toBe(true);
    expect(useInterfaz.getState().ajustesAbiertos).toBe(true);
  });

  it('en el modo quiosco no hay barra ni atajos de la barra', async () => {
    await act(async () => useInterfaz.getState().fijarQuiosco(true));
    expect(barra()).toBeNull();
    const evento = await pulsar(',');
    expect(evento.defaultPrevented).toBe(false);
    expect(useInterfaz.getState().ajustesAbiertos).toBe(false);
  });

  it('sin conexión aparece el aviso en la barra', async () => {
    await act(async () => {
      window.dispatchEvent(new Event('offline'));
      await vaciarCola();
    });
    expect(barra()?.textContent).toContain('Sin conexión');
    await act(async () => {
      window.dispatchEvent(new Event('online'));
      await vaciarCola();
    });
    expect(barra()?.textContent).not.toContain('Sin conexión');
  });
});
