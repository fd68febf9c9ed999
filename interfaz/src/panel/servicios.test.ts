// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { clasificarServicio, claseDeServicio, tonoDeClave } from './servicios';

describe('clase de servicio', () => {
  it.each([
    [
      'el servicio declarado manda sobre la clave',
      { clave: 'crm-tareas', servicio: 'tareas' },
      'tareas',
    ],
    ['un servicio desconocido se ignora', { clave: 'mi-crm', servicio: 'erp' }, 'crm'],
    [
      '"estad" antes que el orden fijo',
      { clave: 'misestadisticas', servicio: null },
      'estadisticas',
    ],
    [
      '"estad" aunque no diga la palabra entera',
      { clave: 'estad-web-crm', servicio: null },
      'estadisticas',
    ],
    [
      'el primer servicio del orden fijo contenido en la clave',
      { clave: 'facturacion-correo', servicio: null },
      'facturacion',
    ],
    ['sin servicio ni pista', { clave: 'tiendaonline', servicio: null }, 'otro'],
    ['sin campo servicio', { clave: 'correo' }, 'correo'],
  ])('%s', (_caso, producto, clase) => {
    expect(clasificarServicio(producto)).toBe(clase);
  });

  it('cada clase tiene su tono; lo que no es un servicio es "otro" con el 25', () => {
    expect([claseDeServicio({ clave: 'crm' }).tono, claseDeServicio({ clave: 'zzz' })]).toEqual([
      255,
      expect.objectContaining({ servicio: 'otro', tono: 25 }),
    ]);
  });

  it('el tono de una clave de catálogo es estable y cae entre 0 y 359', () => {
    // ((0·31 + 97) · 31 + 98) mod 360 = 3105 mod 360
    expect(tonoDeClave('ab')).toBe(225);
    expect(tonoDeClave('')).toBe(0);
    for (const clave of ['reservas', 'inventario-pro', 'z'.repeat(40)]) {
      expect(tonoDeClave(clave)).toBeGreaterThanOrEqual(0);
      expect(tonoDeClave(clave)).toBeLessThan(360);
    }
  });
});
