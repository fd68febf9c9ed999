import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fijarTransporte } from '../puente';
import { crearTransporteFalso } from '../pruebas/transporteFalso';
import {
  crearAlmacenDeAvisoDeDescarga,
  DURACION_DEL_AVISO_MS,
  registrarAvisoDeDescargas,
} from './avisoDeDescarga';
import { textoDelAviso } from './AvisoDeDescarga';

const hecha = { nombre: 'factura.pdf', ok: true, bloqueada: false };
const fallida = { nombre: 'informe.xlsx', ok: false, bloqueada: false };
const bloqueada = { nombre: 'setup.exe', ok: false, bloqueada: true };

describe('download notice', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    fijarTransporte(null);
  });

  it('follows the event; a newer one replaces the notice and restarts the 12 seconds', async () => {
    const transporte = crearTransporteFalso('main');
    fijarTransporte(transporte);
    const almacen = crearAlmacenDeAvisoDeDescarga();
    registrarAvisoDeDescargas(almacen);
    await vi.advanceTimersByTimeAsync(0);

    transporte.emitir('descarga-terminada', hecha);
    expect(almacen.getState()).toMatchObject({ aviso: hecha, revision: 1 });
    await vi.advanceTimersByTimeAsync(DURACION_DEL_AVISO_MS - 1000);
    transporte.emitir('descarga-terminada', bloqueada);
    transporte.emitir('descarga-terminada', { nombre: 'x' });
    expect(almacen.getState()).toMatchObject({ aviso: bloqueada, revision: 1 });
    await vi.advanceTimersByTimeAsync(DURACION_DEL_AVISO_MS - 1);
    expect(almacen.getState().aviso).toEqual(bloqueada);
    await vi.advanceTimersByTimeAsync(1);
    expect(almacen.getState().aviso).toBeNull();

    transporte.emitir('descarga-terminada', fallida);
    almacen.getState().cerrar();
    expect(almacen.getState()).toMatchObject({ aviso: null, revision: 1 });
  });

  it('a failed registration is ignored', async () => {
    const transporte = crearTransporteFalso('main');
    transporte.listen = () => Promise.reject('sin eventos');
    fijarTransporte(transporte);
    expect(() => registrarAvisoDeDescargas(crearAlmacenDeAvisoDeDescarga())).not.toThrow();
    await vi.advanceTimersByTimeAsync(0);
  });

  it.each([
    [hecha, 'descargas.hecha factura.pdf'],
    [fallida, 'descargas.fallo'],
    [bloqueada, 'descargas.bloqueada setup.exe'],
  ])('%o reads %s', (aviso, texto) => {
    const t = (clave: string, valores?: Record<string, string>) =>
      [clave, valores?.nombre].filter(Boolean).join(' ');
    expect(textoDelAviso(aviso, t)).toBe(texto);
  });
});
