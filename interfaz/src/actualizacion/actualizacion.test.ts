import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fijarTransporte, type ActualizacionEncontrada } from '../puente';
import { crearTransporteFalso, vaciarCola, type TransporteFalso } from '../pruebas/transporteFalso';
import {
  clasificarFallo,
  crearAlmacenDeActualizacion,
  esObligatoria,
  esVersionMenor,
  INTERVALO_DE_COMPROBACION_MS,
  leerVersion,
  PRIMERA_COMPROBACION_MS,
  vigilar,
  type AlmacenActualizacion,
} from './actualizacion';
import { textoDelBoton } from './ActualizacionBoton';

function oferta(manifiesto: unknown = { version: '47.2.0' }): ActualizacionEncontrada {
  return {
    id: 3,
    version: '47.2.0',
    versionActual: '47.0.0',
    fecha: null,
    notas: null,
    manifiesto,
  };
}

describe('versions', () => {
  it.each([
    ['47.1.0', [47, 1, 0]],
    [' v47.1.0-beta ', [47, 1, 0]],
    ['1.2.3+abc', [1, 2, 3]],
    ['47.1', null],
    ['47.1.0.0', null],
    ['x47.1.0', null],
    ['', null],
  ])('%j reads as %j', (texto, esperado) => expect(leerVersion(texto)).toEqual(esperado));

  it.each([
    ['47.0.0', '47.1.0', true],
    ['47.0.0', 'v47.1.0-beta', true],
    ['47.0.0', '47.0.0', false],
    ['47.0.0', '47.0', false],
    ['47.1.0', '47.0.9', false],
    ['9.0.0', '10.0.0', true],
  ])('%s below %s: %s', (a, b, esperado) => expect(esVersionMenor(a, b)).toBe(esperado));

  it('an update is mandatory only below a text version_minima of an object', () => {
    expect(esObligatoria('47.0.0', { version_minima: '47.1.0' })).toBe(true);
    expect(esObligatoria('47.0.0', { version_minima: '47.0.0' })).toBe(false);
    expect(esObligatoria('47.0.0', { version_minima: 47.1 })).toBe(false);
    expect(esObligatoria('47.0.0', {})).toBe(false);
    expect(esObligatoria('47.0.0', null)).toBe(false);
    expect(esObligatoria('47.0.0', ['47.1.0'])).toBe(false);
  });
});

describe('failure reasons', () => {
  it.each([
    ['signature verification failed: the package does not match its signature', 'firma'],
    ['no public key is configured: signature refused', 'firma'],
    ['minisign: bad key', 'firma'],
    ["the program's folder is not an updatable install: permission denied", 'permisos'],
    ['new folder: Read-only file system (os error 30)', 'permisos'],
    ['error sending request: Could not resolve host', 'red'],
    ['Download request failed with status: 404', 'red'],
    ['connection timed out', 'red'],
    ['http://localhost:9', 'red'],
    ['the update has not been downloaded', 'otro'],
    ['', 'otro'],
  ])('%j is %s', (mensaje, motivo) => expect(clasificarFallo(mensaje)).toBe(motivo));

  it('reads the message of an error object and the text of anything else', () => {
    expect(clasificarFallo(new Error('Signature mismatch'))).toBe('firma');
    expect(clasificarFallo(undefined)).toBe('otro');
    expect(clasificarFallo(404)).toBe('otro');
  });
});

describe('update watcher', () => {
  let transporte: TransporteFalso;
  let almacen: AlmacenActualizacion;
  let parar: () => void;

  beforeEach(() => {
    vi.useFakeTimers();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    transporte = crearTransporteFalso('main');
    transporte.automaticas.set('plugin:app|version', () => '47.0.0');
    transporte.automaticas.set('anotar_registro', () => null);
    fijarTransporte(transporte);
    almacen = crearAlmacenDeActualizacion();
    parar = vigilar(almacen);
  });
  afterEach(() => {
    parar();
    vi.useRealTimers();
    vi.restoreAllMocks();
    fijarTransporte(null);
  });

  const registros = () => transporte.de('anotar_registro').map((l) => l.argumentos);

  it('checks 5 seconds after the load and every 6 hours; no update shows nothing and logs nothing', async () => {
    transporte.automaticas.set('plugin:updater|check', () => null);
    await vi.advanceTimersByTimeAsync(PRIMERA_COMPROBACION_MS - 1);
    expect(transporte.de('plugin:updater|check')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(transporte.de('plugin:updater|check')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(INTERVALO_DE_COMPROBACION_MS - PRIMERA_COMPROBACION_MS);
    expect(transporte.de('plugin:updater|check')).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(INTERVALO_DE_COMPROBACION_MS);
    expect(transporte.de('plugin:updater|check')).toHaveLength(3);
    expect(almacen.getState().fase).toBe('nada');
    expect(registros()).toEqual([]);
  });

  it('an offered update downloads at once, waits ready, and the press installs and restarts', async () => {
    transporte.automaticas.set('plugin:updater|check', () => oferta());
    await vi.advanceTimersByTimeAsync(PRIMERA_COMPROBACION_MS);
    expect(almacen.getState()).toMatchObject({
      fase: 'descargando',
      version: '47.2.0',
      obligatoria: false,
    });
    expect(transporte.pendiente('plugin:updater|download').argumentos).toEqual({ id: 3 });

    transporte.pendiente('plugin:updater|download').resolver();
    await vaciarCola();
    expect(almacen.getState().fase).toBe('lista');
    // Checks are turned away while an update is ready.
    await vi.advanceTimersByTimeAsync(INTERVALO_DE_COMPROBACION_MS);
    expect(transporte.de('plugin:updater|check')).toHaveLength(1);
    expect(transporte.de('plugin:updater|install')).toHaveLength(0);

    void almacen.getState().instalar();
    await vaciarCola();
    expect(almacen.getState().fase).toBe('reiniciando');
    expect(transporte.de('plugin:process|restart')).toHaveLength(0);
    transporte.pendiente('plugin:updater|install').resolver();
    await vaciarCola();
    expect(transporte.de('plugin:process|restart')).toHaveLength(1);
    expect(transporte.de('plugin:updater|download')).toHaveLength(1);
  });

  it.each([
    [{ version_minima: '47.1.0' }, true],
    [{ version_minima: 'v47.1.0-beta' }, true],
    [{ version_minima: '47.0.0' }, false],
    [{ version_minima: '47.1' }, false],
    [{}, false],
  ])('manifest %j: mandatory %s', async (manifiesto, obligatoria) => {
    transporte.automaticas.set('plugin:updater|check', () => oferta(manifiesto));
    transporte.automaticas.set('plugin:updater|download', () => null);
    transporte.automaticas.set('plugin:updater|install', () => null);
    await vi.advanceTimersByTimeAsync(PRIMERA_COMPROBACION_MS);
    await vaciarCola();
    expect(almacen.getState().obligatoria).toBe(obligatoria);
    expect(transporte.de('plugin:updater|install')).toHaveLength(obligatoria ? 1 : 0);
    expect(transporte.de('plugin:process|restart')).toHaveLength(obligatoria ? 1 : 0);
    expect(almacen.getState().fase).toBe(obligatoria ? 'reiniciando' : 'lista');
  });

  it('a version that cannot be asked makes the update not mandatory', async () => {
    transporte.automaticas.set('plugin:updater|check', () => oferta({ version_minima: '99.0.0' }));
    transporte.automaticas.delete('plugin:app|version');
    await vi.advanceTimersByTimeAsync(PRIMERA_COMPROBACION_MS);
    transporte.pendiente('plugin:app|version').rechazar('sin versión');
    await vaciarCola();
    expect(almacen.getState()).toMatchObject({ fase: 'descargando', obligatoria: false });
  });

  it('a failed check is only logged and keeps the phase', async () => {
    transporte.automaticas.set('plugin:updater|check', () => {
      throw 'Could not fetch a valid release JSON from the remote';
    });
    await vi.advanceTimersByTimeAsync(PRIMERA_COMPROBACION_MS);
    expect(almacen.getState().fase).toBe('nada');
    expect(registros()).toEqual([
      {
        origen: 'actualizacion',
        texto:
          'no se pudo comprobar si hay versión nueva: Could not fetch a valid release JSON from the remote',
      },
    ]);
  });

  it('a refused download fails with its reason; a press downloads again and installs at once', async () => {
    transporte.automaticas.set('plugin:updater|check', () => oferta());
    await vi.advanceTimersByTimeAsync(PRIMERA_COMPROBACION_MS);
    transporte.pendiente('plugin:updater|download').rechazar('signature verification failed');
    await vaciarCola();
    expect(almacen.getState()).toMatchObject({ fase: 'fallo', motivo: 'firma' });
    expect(registros()).toEqual([
      {
        origen: 'actualizacion',
        texto: 'no se pudo descargar la 47.2.0: signature verification failed',
      },
    ]);

    void almacen.getState().instalar();
    await vaciarCola();
    expect(almacen.getState()).toMatchObject({ fase: 'descargando', motivo: null });
    // A second press while it downloads does nothing.
    void almacen.getState().instalar();
    transporte.pendiente('plugin:updater|download').resolver();
    await vaciarCola();
    expect(transporte.de('plugin:updater|download')).toHaveLength(2);
    expect(transporte.de('plugin:updater|install')).toHaveLength(1);
    expect(almacen.getState().fase).toBe('reiniciando');
  });

  it('a failed install releases the package: the next press downloads again and installs', async () => {
    transporte.automaticas.set('plugin:updater|check', () => oferta());
    transporte.automaticas.set('plugin:updater|download', () => null);
    await vi.advanceTimersByTimeAsync(PRIMERA_COMPROBACION_MS);
    await vaciarCola();
    void almacen.getState().instalar();
    await vaciarCola();
    transporte
      .pendiente('plugin:updater|install')
      .rechazar(new Error('new folder: Permission denied'));
    await vaciarCola();
    expect(almacen.getState()).toMatchObject({ fase: 'fallo', motivo: 'permisos' });
    expect(registros().at(-1)).toEqual({
      origen: 'actualizacion',
      texto: 'no se pudo instalar la 47.2.0: new folder: Permission denied',
    });
    expect(transporte.de('plugin:process|restart')).toHaveLength(0);

    void almacen.getState().instalar();
    await vaciarCola();
    expect(transporte.de('plugin:updater|download')).toHaveLength(2);
    expect(transporte.de('plugin:updater|install')).toHaveLength(2);
    transporte.pendiente('plugin:updater|install').resolver();
    await vaciarCola();
    expect(transporte.de('plugin:process|restart')).toHaveLength(1);
  });

  it('a failed restart after an install is logged as a failed install', async () => {
    transporte.automaticas.set('plugin:updater|check', () => oferta());
    transporte.automaticas.set('plugin:updater|download', () => null);
    transporte.automaticas.set('plugin:updater|install', () => null);
    transporte.automaticas.set('plugin:process|restart', () => {
      throw 'restart refused';
    });
    await vi.advanceTimersByTimeAsync(PRIMERA_COMPROBACION_MS);
    await vaciarCola();
    await almacen.getState().instalar();
    expect(almacen.getState()).toMatchObject({ fase: 'fallo', motivo: 'otro' });
    expect(registros().at(-1)).toEqual({
      origen: 'actualizacion',
      texto: 'no se pudo instalar la 47.2.0: restart refused',
    });
  });

  it('after a failure the next periodic check that finds the update downloads it again', async () => {
    transporte.automaticas.set('plugin:updater|check', () => oferta());
    await vi.advanceTimersByTimeAsync(PRIMERA_COMPROBACION_MS);
    transporte.pendiente('plugin:updater|download').rechazar('error sending request');
    await vaciarCola();
    expect(almacen.getState()).toMatchObject({ fase: 'fallo', motivo: 'red' });
    await vi.advanceTimersByTimeAsync(INTERVALO_DE_COMPROBACION_MS);
    expect(almacen.getState()).toMatchObject({ fase: 'descargando', motivo: null });
    expect(transporte.de('plugin:updater|download')).toHaveLength(2);
  });

  it('the button reads each phase', () => {
    const t = (clave: string, valores?: Record<string, string>) =>
      valores ? `${clave} ${JSON.stringify(valores)}` : clave;
    expect(textoDelBoton({ fase: 'descargando', version: '47.2.0', motivo: null }, t)).toBe(
      'actualizacion.descargando {"version":"47.2.0"}',
    );
    expect(textoDelBoton({ fase: 'lista', version: '47.2.0', motivo: null }, t)).toBe(
      'actualizacion.lista {"version":"47.2.0"}',
    );
    expect(textoDelBoton({ fase: 'reiniciando', version: '47.2.0', motivo: null }, t)).toBe(
      'actualizacion.reiniciar',
    );
    expect(textoDelBoton({ fase: 'fallo', version: '47.2.0', motivo: null }, t)).toBe(
      'actualizacion.fallo {"motivo":"actualizacion.motivo.otro"}',
    );
    expect(textoDelBoton({ fase: 'fallo', version: '47.2.0', motivo: 'red' }, t)).toBe(
      'actualizacion.fallo {"motivo":"actualizacion.motivo.red"}',
    );
  });
});
