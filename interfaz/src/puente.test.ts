// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { tipoDeError } from './errores';
import { escucharMientras, fijarTransporte, invocar, ocultarVentana } from './puente';
import { crearTransporteFalso, vaciarCola } from './pruebas/transporteFalso';
import type { Ajustes } from './registros';

afterEach(() => fijarTransporte(null));

const AJUSTES: Ajustes = {
  tema: 'oscuro',
  zoomUi: 1.1,
  zoomProductos: null,
  recientes: ['crm'],
  portapapeles: [],
  cerrarEnBandeja: true,
};

describe('invocar', () => {
  it('pasa el nombre y un objeto vacío cuando el comando no lleva argumentos', async () => {
    const falso = crearTransporteFalso();
    falso.automaticas.set('sesion_actual', () => null);
    fijarTransporte(falso);
    await expect(invocar('sesion_actual', {})).resolves.toBeNull();
    expect(falso.llamadas[0]).toMatchObject({ comando: 'sesion_actual', argumentos: {} });
  });

  it('sin el objeto de página del programa la llamada se rechaza y cuenta como "interno"', async () => {
    const rechazo = await invocar('ajustes_leer', {}).catch((e: unknown) => e);
    expect(tipoDeError(rechazo)).toBe('interno');
  });

  it('la ventana de la calculadora no puede guardar ajustes pero sí ocultarse', async () => {
    const falso = crearTransporteFalso('calculadora');
    fijarTransporte(falso);
    await expect(invocar('ajustes_guardar', { ajustes: AJUSTES })).rejects.toBe(
      'Command ajustes_guardar not allowed by ACL',
    );
    const oculta = ocultarVentana();
    falso.pendiente('plugin:window|hide').resolver();
    await expect(oculta).resolves.toBeNull();
  });
});

describe('escucharMientras', () => {
  it('entrega las cargas hasta que se deja de escuchar', async () => {
    const falso = crearTransporteFalso();
    fijarTransporte(falso);
    const recibidas: unknown[] = [];
    const parar = escucharMientras('producto-listo', (carga) => recibidas.push(carga));
    await vaciarCola();
    falso.emitir('producto-listo', 'crm');
    parar();
    falso.emitir('producto-listo', 'tareas');
    expect(recibidas).toEqual(['crm']);
    expect(falso.oyentes('producto-listo')).toBe(0);
  });

  it('un registro que termina después de dejar de escuchar se deshace en el acto', async () => {
    const falso = crearTransporteFalso();
    falso.registroDiferido = true;
    fijarTransporte(falso);
    const alRecibir = vi.fn();
    const parar = escucharMientras('correo-no-leidos', alRecibir);
    parar();
    falso.completarRegistros();
    await vaciarCola();
    expect(falso.oyentes('correo-no-leidos')).toBe(0);
    falso.emitir('correo-no-leidos', { correo: 'a@b.c', total: 2 });
    expect(alRecibir).not.toHaveBeenCalled();
  });

  it('un oyente que no se puede registrar simplemente falta', async () => {
    const falso = crearTransporteFalso();
    falso.fallarRegistros = true;
    fijarTransporte(falso);
    const parar = escucharMientras('modo-tpv-salida', () => {});
    await vaciarCola();
    expect(() => parar()).not.toThrow();
  });
});
