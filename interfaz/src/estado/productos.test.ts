// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { create } from 'zustand';
import { fijarTransporte } from '../puente';
import { crearTransporteFalso, vaciarCola, type TransporteFalso } from '../pruebas/transporteFalso';
import { crearAlmacenDeProductos, seguirSesion, type Producto } from './productos';
import { crearAlmacenDeRed, seguirConexion } from './red';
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
