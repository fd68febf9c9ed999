import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { TFunction } from 'i18next';
import { crearTraducciones } from '../idioma';
import { fijarTransporte } from '../puente';
import { crearTransporteFalso, vaciarCola, type TransporteFalso } from '../pruebas/transporteFalso';
import { tablas } from '../traducciones';
import { crearAlmacenDeAvisoDeGuardado, registrarAvisoDeGuardado } from './avisoDeGuardado';

let falso: TransporteFalso;
let t: TFunction;
beforeAll(() => {
  t = crearTraducciones('es', tablas).t;
});
beforeEach(() => {
  falso = crearTransporteFalso();
  fijarTransporte(falso);
});
afterEach(() => fijarTransporte(null));

describe('aviso de guardado', () => {
  it.each([
    ['antes', true],
    ['después', false],
  ])(
    'una carpeta de solo lectura se nombra así aunque su aviso llegue %s del fallo',
    async (_cuando, antes) => {
      const avisos = crearAlmacenDeAvisoDeGuardado();
      registrarAvisoDeGuardado(avisos);
      await vaciarCola();
      const emitir = () => falso.emitir('guardado-fallido', { que: 'ajustes', soloLectura: true });
      if (antes) emitir();
      // What the settings store does when its save is refused.
      avisos.getState().avisar('ajustes');
      if (!antes) emitir();
      expect(avisos.getState()).toMatchObject({ aviso: 'ajustes', soloLectura: true });
      expect(t('guardado.ajustesSoloLectura')).toBe(
        'No se pudo guardar el ajuste: la carpeta de configuración es de solo lectura.',
      );
    },
  );

  it('un disco lleno sigue diciéndose como tal; lo desconocido no cambia nada', async () => {
    const avisos = crearAlmacenDeAvisoDeGuardado();
    registrarAvisoDeGuardado(avisos);
    await vaciarCola();
    falso.emitir('guardado-fallido', { que: 'otra-cosa', soloLectura: true });
    falso.emitir('guardado-fallido', 'ultimo-producto');
    expect(avisos.getState().aviso).toBeNull();
    falso.emitir('guardado-fallido', { que: 'ultimo-producto', soloLectura: false });
    expect(avisos.getState()).toMatchObject({ aviso: 'ultimoProducto', soloLectura: false });
  });
});
