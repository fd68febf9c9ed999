import { act } from 'react';
import { MemoryRouter, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAjustes } from '../estado/ajustes';
import { useInterfaz } from '../estado/interfaz';
import { useProductos } from '../estado/productos';
import { useSesion } from '../estado/sesion';
import { fijarTransporte } from '../puente';
import { pintar, type Pintado } from '../pruebas/pintar';
import { crearTransporteFalso, vaciarCola, type TransporteFalso } from '../pruebas/transporteFalso';
import type { Producto } from '../registros';
import { suscribirNoLeidos } from './noLeidos';
import { useEnlacesPendientes } from './useEnlacesPendientes';
import { useModoTpvAlEntrar } from './useModoTpvAlEntrar';
import { useZoom } from './useZoom';

const producto = (clave: string, servicio: string | null): Producto => ({
  clave,
  nombre: clave,
  url: '',
  icono: null,
  servicio,
});
const LISTA = [producto('crm', 'crm'), producto('facturas', 'facturacion')];
const ANA = { email: 'ana@quenlora.example', nombre: 'Ana' };

let falso: TransporteFalso;
let pintado: Pintado | null = null;
let ruta = '';

function Ganchos({ enlaces = false, tpv = false, zoom = false }) {
  const lugar = useLocation();
  ruta = lugar.pathname + lugar.search;
  if (enlaces) useEnlacesPendientes();
  if (tpv) useModoTpvAlEntrar();
  if (zoom) useZoom();
  return null;
}

async function montar(
  ganchos: { enlaces?: boolean; tpv?: boolean; zoom?: boolean },
  inicial = '/',
) {
  pintado = await pintar(
    <MemoryRouter initialEntries={[inicial]}>
      <Ganchos {...ganchos} />
    </MemoryRouter>,
  );
}

async function hacer(paso: () => void) {
  await act(async () => {
    paso();
    await vaciarCola();
  });
}

const entrar = (lista: Producto[]) =>
  hacer(() => {
    useSesion.setState({ estado: 'dentro', persona: ANA });
    useProductos.setState({ lista });
  });
const salir = () =>
  hacer(() => {
    useSesion.setState({ estado: 'fuera', persona: null });
    useProductos.setState({ lista: [] });
  });

beforeEach(() => {
  falso = crearTransporteFalso();
  fijarTransporte(falso);
  useSesion.setState({ estado: 'arrancando', persona: null });
  useProductos.setState({ lista: [] });
  useInterfaz.setState({ quiosco: false });
  useAjustes.setState({ recientes: [] });
});

afterEach(async () => {
  await pintado?.quitar();
  pintado = null;
  fijarTransporte(null);
});

describe('enlaces pendientes', () => {
  it('el enlace guardado antes de arrancar espera a la sesión y a la lista, y se abre con su ruta', async () => {
    await montar({ enlaces: true });
    expect(falso.llamadas.map((l) => l.comando)).toEqual(['enlace_pendiente']);
    expect(falso.oyentes('abrir-producto')).toBe(1);
    await hacer(() => falso.pendiente('enlace_pendiente').resolver({ clave: 'crm', ruta: '/c/9' }));
    await hacer(() => useSesion.setState({ estado: 'dentro', persona: ANA }));
    expect(ruta).toBe('/');
    await hacer(() => useProductos.setState({ lista: LISTA }));
    expect(ruta).toBe('/p/crm?ruta=%2Fc%2F9');
    expect(useAjustes.getState().recientes[0]).toBe('crm');
  });

  it('un enlace de un producto ajeno se suelta sin más; en modo caja se suelta aunque luego salga', async () => {
    await montar({ enlaces: true });
    await hacer(() => falso.pendiente('enlace_pendiente').resolver(null));
    await entrar(LISTA);
    await hacer(() => falso.emitir('abrir-producto', { clave: 'ajeno', ruta: null }));
    expect(ruta).toBe('/');

    await hacer(() => useInterfaz.setState({ quiosco: true }));
    await hacer(() => falso.emitir('abrir-producto', { clave: 'crm', ruta: null }));
    await hacer(() => useInterfaz.setState({ quiosco: false }));
    await hacer(() => useProductos.setState({ lista: [...LISTA] }));
    expect(ruta).toBe('/');
  });
});

describe('modo caja al entrar', () => {
  it('activo: diseño de quiosco, quiosco_aplicar y la caja de facturación; la salida vuelve al inicio', async () => {
    falso.automaticas.set('modo_tpv_estado', () => ({ activo: true, disponible: true }));
    falso.automaticas.set('quiosco_aplicar', () => null);
    await montar({ tpv: true });
    expect(falso.de('modo_tpv_estado')).toHaveLength(0);
    await entrar(LISTA);
    // Only whether it is on: no question to the system's authentication agents at start.
    expect(falso.de('modo_tpv_estado').map((l) => l.argumentos)).toEqual([
      { conDisponibilidad: false },
    ]);
    expect(falso.de('quiosco_aplicar').map((l) => l.argumentos)).toEqual([{ activo: true }]);
    expect(useInterfaz.getState().quiosco).toBe(true);
    expect(ruta).toBe('/p/facturas?ruta=%2Ftpv');

    await hacer(() => falso.emitir('modo-tpv-salida', null));
    expect(useInterfaz.getState().quiosco).toBe(false);
    expect(ruta).toBe('/');
  });

  it('se pregunta una vez por carga de página, también tras salir y volver a entrar o tras un fallo', async () => {
    await montar({ tpv: true });
    await entrar([]);
    expect(falso.de('modo_tpv_estado')).toHaveLength(0);
    await hacer(() => useProductos.setState({ lista: LISTA }));
    await hacer(() =>
      falso.pendiente('modo_tpv_estado').rechazar({ kind: 'interno', message: '' }),
    );
    await salir();
    await entrar(LISTA);
    expect(falso.de('modo_tpv_estado')).toHaveLength(1);
    expect(falso.de('quiosco_aplicar')).toHaveLength(0);
    expect(useInterfaz.getState().quiosco).toBe(false);
  });

  it('activo sin producto de facturación no cambia nada', async () => {
    falso.automaticas.set('modo_tpv_estado', () => ({ activo: true, disponible: true }));
    await montar({ tpv: true });
    await entrar([producto('crm', 'crm')]);
    expect(falso.de('quiosco_aplicar')).toHaveLength(0);
    expect(useInterfaz.getState().quiosco).toBe(false);
    expect(ruta).toBe('/');
  });
});

describe('suscripción a los no leídos', () => {
  const CORREO = 'ana@quenlora.example';

  it('escucha primero y luego pregunta; la respuesta cuenta sólo si no llegó antes un evento', async () => {
    const informes: (number | null)[] = [];
    const parar = suscribirNoLeidos(CORREO, (total) => informes.push(total));
    await vaciarCola();
    expect(falso.llamadas.map((l) => l.comando)).toEqual(['correo_no_leidos']);
    falso.emitir('correo-no-leidos', { correo: CORREO, total: 5 });
    falso.pendiente('correo_no_leidos').resolver({ correo: CORREO, total: 2 });
    await vaciarCola();
    falso.emitir('correo-no-leidos', { correo: 'otra@quenlora.example', total: 9 });
    expect(informes).toEqual([5, null]);
    parar();
    falso.emitir('correo-no-leidos', { correo: CORREO, total: 1 });
    expect(informes).toEqual([5, null]);
    expect(falso.oyentes('correo-no-leidos')).toBe(0);
  });

  it('sin eventos, la respuesta (o su fallo, como null) es el informe', async () => {
    const informes: (number | null)[] = [];
    falso.automaticas.set('correo_no_leidos', () => ({ correo: CORREO, total: 3 }));
    suscribirNoLeidos(CORREO, (total) => informes.push(total))();
    const otro = suscribirNoLeidos(CORREO, (total) => informes.push(total));
    await vaciarCola();
    falso.automaticas.set('correo_no_leidos', () => {
      throw { kind: 'interno', message: '' };
    });
    suscribirNoLeidos(CORREO, (total) => informes.push(total));
    await vaciarCola();
    expect(informes).toEqual([3, null]);
    otro();
  });

  it('parada mientras se registraba: quita el oyente al completarse y no pregunta', async () => {
    falso.registroDiferido = true;
    const informes: (number | null)[] = [];
    const parar = suscribirNoLeidos(CORREO, (total) => informes.push(total));
    parar();
    falso.completarRegistros();
    await vaciarCola();
    expect(falso.oyentes('correo-no-leidos')).toBe(0);
    expect(falso.de('correo_no_leidos')).toHaveLength(0);
    expect(informes).toEqual([]);
  });
});

describe('zoom', () => {
  const pulsar = (key: string) =>
    hacer(() =>
      window.dispatchEvent(
        new KeyboardEvent('keydown', { key, ctrlKey: true, bubbles: true, cancelable: true }),
      ),
    );
  const zoomsDeProducto = () => falso.de('zoom_producto').map((l) => l.argumentos.zoom);

  beforeEach(() => {
    vi.useFakeTimers();
    vi.stubGlobal('innerWidth', 1024);
    useAjustes.setState({ zoomUi: 1, zoomProductos: null, zoomEfectivo: 1 });
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it('automático: sigue al ancho de la ventana 120 ms después de la última redimensión', async () => {
    await montar({ zoom: true });
    expect(falso.de('plugin:webview|set_webview_zoom').map((l) => l.argumentos)).toEqual([
      { factor: 1 },
    ]);
    expect(zoomsDeProducto()).toEqual([0.8]);
    expect(useAjustes.getState().zoomEfectivo).toBe(0.8);
    for (const ancho of [1400, 1100]) {
      vi.stubGlobal('innerWidth', ancho);
      await hacer(() => window.dispatchEvent(new Event('resize')));
      await hacer(() => vi.advanceTimersByTime(100));
    }
    expect(zoomsDeProducto()).toEqual([0.8]);
    await hacer(() => vi.advanceTimersByTime(20));
    expect(zoomsDeProducto()).toEqual([0.8, 0.85]);
    // A chosen zoom no longer follows the window.
    await hacer(() => useAjustes.setState({ zoomProductos: 1.25 }));
    vi.stubGlobal('innerWidth', 700);
    await hacer(() => window.dispatchEvent(new Event('resize')));
    await hacer(() => vi.advanceTimersByTime(500));
    expect(zoomsDeProducto()).toEqual([0.8, 0.85, 1.25]);
  });

  it('en un producto las teclas cambian el zoom del producto; Ctrl+0 lo vuelve automático', async () => {
    await montar({ zoom: true }, '/p/crm');
    await pulsar('-');
    expect(useAjustes.getState().zoomProductos).toBe(0.75);
    await pulsar('=');
    await pulsar('+');
    expect(useAjustes.getState().zoomProductos).toBe(0.9);
    await pulsar('0');
    expect(useAjustes.getState().zoomProductos).toBeNull();
    expect(useAjustes.getState().zoomUi).toBe(1);
  });

  it('fuera de un producto cambian el de la interfaz; Ctrl+0 lo deja en 1', async () => {
    await montar({ zoom: true });
    await pulsar('+');
    expect(useAjustes.getState().zoomUi).toBe(1.1);
    expect(falso.de('plugin:webview|set_webview_zoom').at(-1)?.argumentos).toEqual({ factor: 1.1 });
    await pulsar('0');
    expect(useAjustes.getState().zoomUi).toBe(1);
    expect(useAjustes.getState().zoomProductos).toBeNull();
  });
});
