// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { create } from 'zustand';
import { fijarTransporte } from '../puente';
import { crearTransporteFalso, vaciarCola, type TransporteFalso } from '../pruebas/transporteFalso';
import { crearAlmacenDeProductos, seguirSesion, type Producto } from './productos';
import { crearAlmacenDeRed, seguirConexion } from './red';
import { ESPERAS_DE_REINTENTO_MS } from './reintento';
import type { AlmacenDeSesion } from './sesion';

const CRM: Producto = {
  clave: 'crm',
  nombre: 'CRM',
  url: 'https://crm.quenlora.example',
  icono: null,
  servicio: 'crm',
};

let falso: TransporteFalso;
beforeEach(() => {
  falso = crearTransporteFalso();
  fijarTransporte(falso);
});
afterEach(() => fijarTransporte(null));

function sesionDePrueba() {
  const recuperar = vi.fn(async () => {});
  const sesion = create<AlmacenDeSesion>()(() => ({
    estado: 'arrancando',
    persona: null,
    error: null,
    detalle: null,
    recuperar,
    reintentar: async () => {},
    reintentarElLlavero: async () => {},
    entrar: async () => {},
    reautenticar: async () => 'error' as const,
    cancelar: async () => {},
    desbloquear: async () => {},
    salir: async () => {},
  }));
  return { sesion, recuperar };
}

describe('almacén de productos', () => {
  it('una ráfaga de cargas mientras una está en curso hace una sola petición', async () => {
    const { sesion } = sesionDePrueba();
    const productos = crearAlmacenDeProductos(sesion);
    void productos.getState().cargar();
    void productos.getState().cargar();
    expect(productos.getState().cargando).toBe(true);
    expect(falso.de('productos_de_la_persona')).toHaveLength(1);
    falso.pendiente('productos_de_la_persona').resolver([CRM]);
    await vaciarCola();
    expect(productos.getState()).toMatchObject({ lista: [CRM], cargando: false, error: null });
  });

  it('un fallo guarda su tipo, deja la lista como estaba y con "unauthorized" vuelve a preguntar por la sesión', async () => {
    const { sesion, recuperar } = sesionDePrueba();
    const productos = crearAlmacenDeProductos(sesion);
    productos.setState({ lista: [CRM] });
    void productos.getState().cargar();
    falso.pendiente('productos_de_la_persona').rechazar({ kind: 'red', message: 'sin red' });
    await vaciarCola();
    expect(productos.getState()).toMatchObject({ lista: [CRM], cargando: false, error: 'red' });
    expect(recuperar).not.toHaveBeenCalled();

    void productos.getState().cargar();
    falso
      .pendiente('productos_de_la_persona')
      .rechazar({ kind: 'unauthorized', message: 'caducado' });
    await vaciarCola();
    expect(productos.getState().error).toBe('unauthorized');
    expect(recuperar).toHaveBeenCalledTimes(1);
    // Nobody clicked for it: the native side never brings the keyring's prompt.
    expect(recuperar).toHaveBeenCalledWith(true);
  });

  it('tras una caída del panel la lista vuelve a pedirse sola, cada vez más espaciada, hasta que llega', async () => {
    vi.useFakeTimers();
    try {
      const { sesion } = sesionDePrueba();
      sesion.setState({ estado: 'dentro' });
      const productos = crearAlmacenDeProductos(sesion);
      const pedidas = () => falso.de('productos_de_la_persona').length;
      void productos.getState().cargar();
      // No "online" event ever comes: only the panel was down, or the computer's clock wrong.
      const fallos = ['panel', 'red', 'timeout', 'reloj', 'panel', 'red', 'red'];
      for (const [i, tipo] of fallos.entries()) {
        falso.pendiente('productos_de_la_persona').rechazar({ kind: tipo, message: '' });
        await vi.advanceTimersByTimeAsync(0);
        expect(productos.getState().error).toBe(tipo);
        const espera = ESPERAS_DE_REINTENTO_MS[Math.min(i, ESPERAS_DE_REINTENTO_MS.length - 1)];
        await vi.advanceTimersByTimeAsync(espera - 1);
        expect(pedidas()).toBe(i + 1);
        await vi.advanceTimersByTimeAsync(1);
        expect(pedidas()).toBe(i + 2);
      }
      falso.pendiente('productos_de_la_persona').resolver([CRM]);
      await vi.advanceTimersByTimeAsync(0);
      expect(productos.getState()).toMatchObject({ lista: [CRM], error: null });
      await vi.advanceTimersByTimeAsync(120_000);
      expect(pedidas()).toBe(fallos.length + 1);

      // After a success the next outage starts again from the first wait; a sign-out stops it.
      void productos.getState().cargar();
      falso.pendiente('productos_de_la_persona').rechazar({ kind: 'red', message: '' });
      await vi.advanceTimersByTimeAsync(ESPERAS_DE_REINTENTO_MS[0]);
      expect(pedidas()).toBe(fallos.length + 3);
      falso.pendiente('productos_de_la_persona').rechazar({ kind: 'red', message: '' });
      await vi.advanceTimersByTimeAsync(0);
      void productos.getState().vaciar();
      await vi.advanceTimersByTimeAsync(120_000);
      expect(pedidas()).toBe(fallos.length + 3);
    } finally {
      vi.useRealTimers();
    }
  });

  it('sus reintentos solos se marcan como automáticos y con el llavero bloqueado esperan al clic', async () => {
    vi.useFakeTimers();
    try {
      const { sesion } = sesionDePrueba();
      sesion.setState({ estado: 'dentro' });
      const productos = crearAlmacenDeProductos(sesion);
      const pedidas = () => falso.de('productos_de_la_persona').map((l) => l.argumentos);
      const cerrado = { kind: 'interno', message: 'llavero', cause: 'almacen_cerrado' };
      void productos.getState().cargar();
      falso.pendiente('productos_de_la_persona').rechazar({ kind: 'interno', message: '' });
      await vi.advanceTimersByTimeAsync(ESPERAS_DE_REINTENTO_MS[0]);
      // The retry by itself: the native side never prompts for it, and says the keyring is locked.
      expect(pedidas()).toEqual([{}, { automatica: true }]);
      falso.pendiente('productos_de_la_persona').rechazar(cerrado);
      await vi.advanceTimersByTimeAsync(0);
      expect(productos.getState().error).toBe('llaveroCerrado');
      await vi.advanceTimersByTimeAsync(120_000);
      expect(pedidas()).toHaveLength(2);

      // The person's click asks as the person, so the native side may prompt.
      void productos.getState().cargar();
      expect(pedidas()).toEqual([{}, { automatica: true }, {}]);
      falso.pendiente('productos_de_la_persona').resolver([CRM]);
      await vi.advanceTimersByTimeAsync(0);
      expect(productos.getState()).toMatchObject({ lista: [CRM], error: null });
    } finally {
      vi.useRealTimers();
    }
  });

  it('la sesión manda: al entrar carga la lista y al salir la vacía cerrando los productos', async () => {
    const { sesion } = sesionDePrueba();
    const productos = crearAlmacenDeProductos(sesion);
    seguirSesion(productos, sesion);
    sesion.setState({ estado: 'dentro' });
    sesion.setState({ persona: { email: 'ana@quenlora.example', nombre: 'Ana' } });
    expect(falso.de('productos_de_la_persona')).toHaveLength(1);
    falso.pendiente('productos_de_la_persona').resolver([CRM]);
    await vaciarCola();

    sesion.setState({ estado: 'fuera' });
    expect(productos.getState().lista).toEqual([]);
    expect(falso.de('cerrar_producto')).toHaveLength(1);
    falso.pendiente('cerrar_producto').rechazar({ kind: 'interno', message: '' });
    await vaciarCola();
    sesion.setState({ estado: 'bloqueada' });
    expect(falso.llamadas).toHaveLength(2);
  });
});

describe('almacén de red', () => {
  it('sin conexión lo indica y al volver recarga una lista que había fallado', async () => {
    const { sesion } = sesionDePrueba();
    const productos = crearAlmacenDeProductos(sesion);
    const red = crearAlmacenDeRed(true);
    const ventana = new EventTarget();
    seguirConexion(red, productos, ventana);

    ventana.dispatchEvent(new Event('offline'));
    expect(red.getState().enLinea).toBe(false);
    ventana.dispatchEvent(new Event('online'));
    expect(red.getState().enLinea).toBe(true);
    expect(falso.de('productos_de_la_persona')).toHaveLength(0);

    productos.setState({ error: 'red' });
    ventana.dispatchEvent(new Event('offline'));
    ventana.dispatchEvent(new Event('online'));
    expect(falso.de('productos_de_la_persona')).toHaveLength(1);
  });
});
