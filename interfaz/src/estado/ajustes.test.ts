// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fijarTransporte } from '../puente';
import { crearTransporteFalso, vaciarCola, type TransporteFalso } from '../pruebas/transporteFalso';
import { crearAlmacenDeAjustes, type Ajustes } from './ajustes';

const DEL_ARCHIVO: Ajustes = {
  tema: 'oscuro',
  zoomUi: 1.1,
  zoomProductos: null,
  recientes: ['crm'],
  portapapeles: [{ id: 'a', texto: 'IBAN ES00', etiqueta: null, fijado: true }],
  cerrarEnBandeja: true,
};

let falso: TransporteFalso;

beforeEach(() => {
  vi.useFakeTimers();
  falso = crearTransporteFalso();
  fijarTransporte(falso);
});

afterEach(() => {
  fijarTransporte(null);
  vi.useRealTimers();
});

/** A store whose first read has answered with the file's record. */
async function almacenLeido(registro: Ajustes = DEL_ARCHIVO, avisar = vi.fn()) {
  const almacen = crearAlmacenDeAjustes({ avisar });
  const carga = almacen.getState().cargar();
  falso.pendiente('ajustes_leer').resolver(registro);
  await carga;
  return almacen;
}

describe('guardado de los ajustes', () => {
  it('tres cambios de zoom seguidos se guardan una sola vez con el último valor', async () => {
    const almacen = await almacenLeido();
    almacen.getState().cambiar({ zoomUi: 1.25 });
    vi.advanceTimersByTime(100);
    almacen.getState().cambiar({ zoomUi: 1.5 });
    vi.advanceTimersByTime(100);
    almacen.getState().cambiar({ zoomUi: 0.9 });
    expect(almacen.getState().zoomUi).toBe(0.9);
    vi.advanceTimersByTime(299);
    expect(falso.de('ajustes_guardar')).toHaveLength(0);
    vi.advanceTimersByTime(1);
    const guardados = falso.de('ajustes_guardar');
    expect(guardados).toHaveLength(1);
    expect(guardados[0].argumentos).toEqual({ ajustes: { ...DEL_ARCHIVO, zoomUi: 0.9 } });
  });

  it('la bandeja se guarda enseguida junto con un cambio que aún esperaba', async () => {
    const almacen = await almacenLeido();
    almacen.getState().cambiar({ tema: 'claro' });
    vi.advanceTimersByTime(50);
    almacen.getState().cambiar({ cerrarEnBandeja: false });
    const guardados = falso.de('ajustes_guardar');
    expect(guardados).toHaveLength(1);
    expect(guardados[0].argumentos.ajustes).toMatchObject({
      tema: 'claro',
      cerrarEnBandeja: false,
    });
    vi.advanceTimersByTime(1000);
    expect(falso.de('ajustes_guardar')).toHaveLength(1);
  });

  it('la respuesta normalizada del guardado entra en el almacén', async () => {
    const almacen = await almacenLeido();
    almacen.getState().cambiar({ zoomUi: 9 });
    vi.advanceTimersByTime(300);
    falso.pendiente('ajustes_guardar').resolver({ ...DEL_ARCHIVO, zoomUi: 1.5 });
    await vaciarCola();
    expect(almacen.getState().zoomUi).toBe(1.5);
  });

  it('un cambio hecho mientras un guardado espera respuesta no se pierde', async () => {
    const almacen = await almacenLeido();
    almacen.getState().cambiar({ zoomUi: 1.25 });
    vi.advanceTimersByTime(300);
    almacen.getState().cambiar({ zoomUi: 1.5 });
    falso.pendiente('ajustes_guardar').resolver({ ...DEL_ARCHIVO, zoomUi: 1.25 });
    await vaciarCola();
    expect(almacen.getState().zoomUi).toBe(1.5);
    vi.advanceTimersByTime(300);
    expect(falso.de('ajustes_guardar')[1].argumentos.ajustes).toMatchObject({ zoomUi: 1.5 });
  });

  it('un guardado fallido se avisa y los controles vuelven a lo guardado, salvo lo cambiado después', async () => {
    const avisar = vi.fn();
    const almacen = await almacenLeido(DEL_ARCHIVO, avisar);
    almacen.getState().cambiar({ zoomUi: 1.25, tema: 'claro' });
    vi.advanceTimersByTime(300);
    falso
      .pendiente('ajustes_guardar')
      .rechazar({ kind: 'interno', message: 'No space left on device (os error 28)' });
    await vaciarCola();
    expect(avisar).toHaveBeenCalledWith('ajustes');
    almacen.getState().cambiar({ tema: 'sistema' });
    falso.pendiente('ajustes_leer').resolver(DEL_ARCHIVO);
    await vaciarCola();
    expect(almacen.getState()).toMatchObject({ zoomUi: 1.1, tema: 'sistema' });
  });

  it('si tampoco se puede leer lo guardado, lo mostrado se queda y el aviso se da igual', async () => {
    const avisar = vi.fn();
    const almacen = await almacenLeido(DEL_ARCHIVO, avisar);
    almacen.getState().cambiar({ tema: 'claro' });
    vi.advanceTimersByTime(300);
    falso.pendiente('ajustes_guardar').rechazar({ kind: 'interno', message: 'disco lleno' });
    await vaciarCola();
    falso.pendiente('ajustes_leer').rechazar({ kind: 'interno', message: 'ilegible' });
    await vaciarCola();
    expect(almacen.getState().tema).toBe('claro');
    expect(avisar).toHaveBeenCalledTimes(1);
  });
});

describe('guardados retenidos hasta la primera lectura', () => {
  it('no se guarda nada antes de que conteste ajustes_leer, y después se guarda el registro leído con el cambio', async () => {
    const almacen = crearAlmacenDeAjustes();
    const carga = almacen.getState().cargar();
    almacen.getState().cambiar({ zoomUi: 1.25 });
    almacen.getState().cambiar({ cerrarEnBandeja: false });
    vi.advanceTimersByTime(1000);
    expect(falso.de('ajustes_guardar')).toHaveLength(0);

    falso.pendiente('ajustes_leer').resolver(DEL_ARCHIVO);
    await carga;
    const guardados = falso.de('ajustes_guardar');
    expect(guardados).toHaveLength(1);
    expect(guardados[0].argumentos.ajustes).toEqual({
      ...DEL_ARCHIVO,
      zoomUi: 1.25,
      cerrarEnBandeja: false,
    });
    expect(almacen.getState().zoomUi).toBe(1.25);
    expect(almacen.getState().portapapeles).toEqual(DEL_ARCHIVO.portapapeles);
  });

  it('si la lectura falla se quedan los valores de inicio y no se guarda nunca', async () => {
    const almacen = crearAlmacenDeAjustes();
    const carga = almacen.getState().cargar();
    falso.pendiente('ajustes_leer').rechazar('Command ajustes_leer not allowed by ACL');
    await carga;
    expect(almacen.getState()).toMatchObject({
      tema: 'sistema',
      zoomUi: 1,
      cerrarEnBandeja: false,
    });
    almacen.getState().cambiar({ cerrarEnBandeja: true });
    vi.advanceTimersByTime(1000);
    expect(falso.de('ajustes_guardar')).toHaveLength(0);
  });

  it('la lectura solo toma del archivo las claves que no tienen un valor y nada ajeno a los ajustes', async () => {
    const almacen = crearAlmacenDeAjustes();
    const carga = almacen.getState().cargar();
    falso.pendiente('ajustes_leer').resolver({ ...DEL_ARCHIVO, zoomEfectivo: 3, cargar: null });
    await carga;
    expect(almacen.getState().zoomEfectivo).toBe(1);
    expect(typeof almacen.getState().cargar).toBe('function');
    expect(almacen.getState().tema).toBe('oscuro');
  });
});

describe('marcarReciente', () => {
  it('la clave que ya va primera no cambia ni guarda nada', async () => {
    const almacen = await almacenLeido();
    const antes = almacen.getState().recientes;
    almacen.getState().marcarReciente('crm');
    vi.advanceTimersByTime(1000);
    expect(almacen.getState().recientes).toBe(antes);
    expect(falso.de('ajustes_guardar')).toHaveLength(0);
  });

  it('pone la clave delante sin repetirla y un séptimo producto saca al más antiguo', async () => {
    const almacen = await almacenLeido({
      ...DEL_ARCHIVO,
      recientes: ['a', 'b', 'c', 'd', 'e', 'f'],
    });
    almacen.getState().marcarReciente('d');
    expect(almacen.getState().recientes).toEqual(['d', 'a', 'b', 'c', 'e', 'f']);
    almacen.getState().marcarReciente('g');
    expect(almacen.getState().recientes).toEqual(['g', 'd', 'a', 'b', 'c', 'e']);
    vi.advanceTimersByTime(300);
    expect(falso.de('ajustes_guardar')).toHaveLength(1);
  });
});

it('fijarZoomEfectivo no guarda nada', async () => {
  const almacen = await almacenLeido();
  almacen.getState().fijarZoomEfectivo(0.8);
  vi.advanceTimersByTime(1000);
  expect(almacen.getState().zoomEfectivo).toBe(0.8);
  expect(falso.de('ajustes_guardar')).toHaveLength(0);
});
