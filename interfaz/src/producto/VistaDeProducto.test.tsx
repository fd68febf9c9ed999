import { act } from 'react';
import { MemoryRouter, Route, Routes, useNavigate, type NavigateFunction } from 'react-router';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { useInterfaz } from '../estado/interfaz';
import { useProductos } from '../estado/productos';
import { useRed } from '../estado/red';
import { ESPERAS_DE_REINTENTO_MS } from '../estado/reintento';
import { useSesion } from '../estado/sesion';
import { crearTraducciones } from '../idioma';
import { fijarTransporte } from '../puente';
import { cambiarTamano } from '../pruebas/observadorDeTamano';
import { pintar, type Pintado } from '../pruebas/pintar';
import { crearTransporteFalso, vaciarCola, type TransporteFalso } from '../pruebas/transporteFalso';
import type { Producto } from '../registros';
import { tablas } from '../traducciones';
import VistaDeProducto from './VistaDeProducto';

const producto = (clave: string, nombre: string, servicio: string | null): Producto => ({
  clave,
  nombre,
  url: '',
  icono: null,
  servicio,
});
const CRM = producto('crm', 'CRM', 'crm');
const TAREAS = producto('tareas', 'Tareas', 'tareas');

let falso: TransporteFalso;
let pintado: Pintado | null = null;
let navegar: NavigateFunction;

function Navegador() {
  navegar = useNavigate();
  return null;
}

async function abrirEn(ruta: string) {
  pintado = await pintar(
    <MemoryRouter initialEntries={[ruta]}>
      <Navegador />
      <Routes>
        <Route path="/" element={<p>inicio</p>} />
        <Route path="/p/:clave" element={<VistaDeProducto />} />
      </Routes>
    </MemoryRouter>,
  );
}

async function hacer(paso: () => void) {
  await act(async () => {
    paso();
    await vaciarCola();
  });
}

const ordenes = (): Record<string, unknown>[] =>
  falso.llamadas
    .filter((l) =>
      ['abrir_producto', 'ocultar_producto', 'mover_producto', 'recargar_producto'].includes(
        l.comando,
      ),
    )
    .map((l) => ({ comando: l.comando, ...l.argumentos }));
const cubierta = () => pintado!.contenedor.querySelector('[role="status"]');

beforeAll(() => {
  crearTraducciones('es', tablas);
});

beforeEach(() => {
  vi.useFakeTimers();
  falso = crearTransporteFalso();
  fijarTransporte(falso);
  useProductos.setState({ lista: [CRM, TAREAS], cargando: false });
  useInterfaz.setState({
    paletaAbierta: false,
    ajustesAbiertos: false,
    menuCuentaAbierto: false,
    documentosAbiertos: false,
  });
  useRed.setState({ enLinea: true });
  useSesion.setState({
    estado: 'dentro',
    persona: { email: 'ana@quenlora.example', nombre: 'Ana' },
  });
});

afterEach(async () => {
  await pintado?.quitar();
  pintado = null;
  fijarTransporte(null);
  vi.useRealTimers();
});

describe('anfitrión de producto', () => {
  it('abre con la ruta una sola vez; una capa lo oculta y al cerrarla se abre con el número siguiente', async () => {
    await abrirEn('/p/crm?ruta=%2Fclientes%2F7');
    const [primera] = ordenes();
    expect(primera).toMatchObject({
      comando: 'abrir_producto',
      clave: 'crm',
      ruta: '/clientes/7',
      oscuro: false,
    });
    expect(primera.agente).toBe(navigator.userAgent);
    const n = primera.secuencia as number;

    await hacer(() => useInterfaz.getState().abrirPaleta(true));
    await hacer(() => useInterfaz.getState().abrirAjustes(true)); // a second overlay changes nothing
    await hacer(() => useInterfaz.getState().abrirPaleta(false));
    await hacer(() => useInterfaz.getState().abrirAjustes(false));
    expect(ordenes().slice(1)).toEqual([
      { comando: 'ocultar_producto', secuencia: n + 1 },
      {
        comando: 'abrir_producto',
        clave: 'crm',
        zona: primera.zona,
        oscuro: false,
        agente: navigator.userAgent,
        ruta: null,
        secuencia: n + 2,
      },
    ]);
  });

  it('de un producto a otro: oculta el primero y abre el segundo con su ruta; al salir, oculta', async () => {
    await abrirEn('/p/crm');
    const n = ordenes()[0].secuencia as number;
    await hacer(() => void navegar('/p/tareas?ruta=%2Ft%2F3'));
    await hacer(() => void navegar('/'));
    expect(
      ordenes()
        .slice(1)
        .map(({ comando, clave, ruta, secuencia }) => [comando, clave, ruta, secuencia]),
    ).toEqual([
      ['ocultar_producto', undefined, undefined, n + 1],
      ['abrir_producto', 'tareas', '/t/3', n + 2],
      ['ocultar_producto', undefined, undefined, n + 3],
    ]);
  });

  it('abierto con una capa delante, se oculta en lugar de abrirse y guarda la ruta para después', async () => {
    useInterfaz.setState({ menuCuentaAbierto: true });
    await abrirEn('/p/crm?ruta=%2Fa');
    expect(ordenes().map((o) => o.comando)).toEqual(['ocultar_producto']);
    await hacer(() => useInterfaz.getState().abrirMenuCuenta(false));
    expect(ordenes()[1]).toMatchObject({ comando: 'abrir_producto', ruta: '/a' });
  });

  it('fuera de la lista no envía nada y lo dice; cuando la lista lo trae, se abre', async () => {
    useProductos.setState({ lista: [], cargando: true });
    await abrirEn('/p/crm');
    expect(pintado!.contenedor.textContent).toContain('Cargando');
    await hacer(() => useProductos.setState({ cargando: false }));
    expect(pintado!.contenedor.textContent).toContain(
      'Este producto no está disponible en tu espacio.',
    );
    expect(ordenes()).toEqual([]);
    await hacer(() => useProductos.setState({ lista: [CRM] }));
    expect(ordenes().map((o) => o.comando)).toEqual(['abrir_producto']);
    // Sign-out empties the list: the view goes back to the message and the product hides.
    await hacer(() => useProductos.setState({ lista: [] }));
    expect(ordenes().map((o) => o.comando)).toEqual(['abrir_producto', 'ocultar_producto']);
  });

  it('la baja de la cuenta se abre como un producto más, con su nombre', async () => {
    useProductos.setState({ lista: [] });
    await abrirEn('/p/cuenta-eliminar');
    expect(ordenes()[0]).toMatchObject({ comando: 'abrir_producto', clave: 'cuenta-eliminar' });
    expect(cubierta()?.textContent).toContain('Abriendo Eliminar la cuenta…');
  });

  it.each([
    ['al cerrar la sesión', () => void useSesion.getState().salir()],
    ['al quedar bloqueada', () => useSesion.setState({ estado: 'bloqueada', persona: null })],
  ])(
    'sin sesión lleva a la ruta de inicio (%s), con o sin la lista',
    async (_caso, quitarSesion) => {
      falso.automaticas.set('cerrar_sesion', () => null);
      await abrirEn('/p/crm');
      expect(ordenes().map((o) => o.comando)).toEqual(['abrir_producto']);
      await hacer(quitarSesion);
      expect(pintado!.contenedor.textContent).toBe('inicio');
      // The list emptied after the session went changes nothing.
      await hacer(() => useProductos.setState({ lista: [] }));
      expect(pintado!.contenedor.textContent).toBe('inicio');
      expect(ordenes().map((o) => o.comando)).toEqual(['abrir_producto', 'ocultar_producto']);
    },
  );
});

describe('cubierta de carga', () => {
  it('abriendo, lenta a los 8 s, sin conexión a cualquier hora; al volver la red recarga una vez', async () => {
    await abrirEn('/p/crm');
    await hacer(() => falso.pendiente('abrir_producto').resolver(false));
    expect(cubierta()?.getAttribute('data-estado')).toBe('cargando');
    expect(cubierta()?.textContent).toContain('Abriendo CRM…');

    await hacer(() => vi.advanceTimersByTime(7000));
    expect(cubierta()?.getAttribute('data-estado')).toBe('cargando');
    // An overlay does not reset the count.
    await hacer(() => useInterfaz.getState().abrirPaleta(true));
    await hacer(() => useInterfaz.getState().abrirPaleta(false));
    await hacer(() => vi.advanceTimersByTime(1000));
    expect(cubierta()?.getAttribute('data-estado')).toBe('lento');
    expect(cubierta()?.textContent).toContain('CRM está tardando más de lo normal');

    await hacer(() => useRed.setState({ enLinea: false }));
    expect(cubierta()?.getAttribute('data-estado')).toBe('sinConexion');
    expect(cubierta()?.textContent).toContain('Sin conexión');
    await hacer(() => useRed.setState({ enLinea: true }));
    expect(cubierta()?.getAttribute('data-estado')).toBe('lento');
    expect(falso.de('recargar_producto')).toHaveLength(1);

    // The retry button reloads too.
    await hacer(() => cubierta()!.querySelector('button')!.click());
    expect(falso.de('recargar_producto')).toHaveLength(2);
  });

  it('"producto-listo" de otra clave no la quita; la de la suya sí, y ya no cuenta ni recarga', async () => {
    await abrirEn('/p/crm');
    await hacer(() => falso.pendiente('abrir_producto').resolver(false));
    await hacer(() => falso.emitir('producto-listo', 'tareas'));
    expect(cubierta()).not.toBeNull();
    await hacer(() => falso.emitir('producto-listo', 'crm'));
    expect(cubierta()).toBeNull();
    expect(falso.oyentes('producto-listo')).toBe(0);
    await hacer(() => useRed.setState({ enLinea: false }));
    await hacer(() => useRed.setState({ enLinea: true }));
    expect(falso.de('recargar_producto')).toHaveLength(0);
  });

  it('una página que se fue vuelve a la cubierta con su motivo hasta que el producto está listo otra vez', async () => {
    await abrirEn('/p/crm');
    await hacer(() => falso.pendiente('abrir_producto').resolver(true));
    expect(cubierta()).toBeNull();
    const interrumpir = (carga: unknown) =>
      hacer(() => falso.emitir('producto-interrumpido', carga));

    // Another product's, or a payload that says nothing known, changes nothing.
    await interrumpir({ clave: 'tareas', motivo: 'proceso', recarga: true });
    await interrumpir({ clave: 'crm', motivo: 'otro', recarga: true });
    expect(cubierta()).toBeNull();

    await interrumpir({ clave: 'crm', motivo: 'proceso', recarga: true });
    expect(cubierta()?.getAttribute('data-estado')).toBe('caido');
    expect(cubierta()?.textContent).toContain(
      'CRM se ha cerrado de forma inesperada. Volviendo a abrirlo…',
    );
    expect(cubierta()?.querySelector('button')).toBeNull();
    // Still that while the reload takes long.
    await hacer(() => vi.advanceTimersByTime(10_000));
    expect(cubierta()?.getAttribute('data-estado')).toBe('caido');
    await hacer(() => falso.emitir('producto-listo', 'crm'));
    expect(cubierta()).toBeNull();

    await interrumpir({ clave: 'crm', motivo: 'proceso', recarga: false });
    expect(cubierta()?.getAttribute('data-estado')).toBe('caidoDeNuevo');
    expect(cubierta()?.textContent).toContain('CRM se ha cerrado varias veces seguidas.');
    await hacer(() => cubierta()!.querySelector('button')!.click());
    expect(falso.de('recargar_producto')).toHaveLength(1);

    await interrumpir({ clave: 'crm', motivo: 'certificado', recarga: false });
    expect(cubierta()?.getAttribute('data-estado')).toBe('certificado');
    expect(cubierta()?.textContent).toContain('No se pudo abrir CRM de forma segura.');
    expect(cubierta()?.textContent).toContain('El certificado del sitio no es válido.');
  });

  it('una apertura o una entrada que fallan se dicen, y «Reintentar» abre el producto de nuevo', async () => {
    await abrirEn('/p/crm');
    await hacer(() => falso.pendiente('abrir_producto').rechazar({ kind: 'red', message: 'x' }));
    expect(cubierta()?.getAttribute('data-estado')).toBe('sinPanel');
    expect(cubierta()?.textContent).toContain(
      'No se pudo abrir CRM: Quenlora no responde ahora mismo.',
    );
    expect(cubierta()?.textContent).toContain('Tu sesión sigue abierta.');
    await hacer(() => cubierta()!.querySelector('button')!.click());
    expect(falso.de('abrir_producto')).toHaveLength(2);
    expect(falso.de('recargar_producto')).toHaveLength(0);
    // The same outage, in the same words, until the product shows.
    expect(cubierta()?.getAttribute('data-estado')).toBe('sinPanel');
    await hacer(() => falso.pendiente('abrir_producto').resolver(false));

    // The entry (a re-entry without a ticket, a page that could not be reached, a refused
    // certificate) may have spent the view's ticket: retrying opens afresh, never reloads.
    for (const [motivo, estado] of [
      ['entrada', 'sinPanel'],
      ['conexion', 'conexion'],
      ['certificado', 'certificado'],
    ] as const) {
      await hacer(() =>
        falso.emitir('producto-interrumpido', { clave: 'crm', motivo, recarga: false }),
      );
      expect(cubierta()?.getAttribute('data-estado')).toBe(estado);
      const antes = falso.de('abrir_producto').length;
      await hacer(() => cubierta()!.querySelector('button')!.click());
      expect(falso.de('abrir_producto')).toHaveLength(antes + 1);
      await hacer(() => falso.pendiente('abrir_producto').resolver(false));
    }
    expect(cubierta()?.textContent).not.toContain('No se pudo conectar');
    expect(falso.de('recargar_producto')).toHaveLength(0);

    // Coming back online opens afresh too.
    await hacer(() =>
      falso.emitir('producto-interrumpido', { clave: 'crm', motivo: 'conexion', recarga: false }),
    );
    expect(cubierta()?.textContent).toContain('No se pudo conectar con CRM.');
    await hacer(() => useRed.setState({ enLinea: false }));
    const antes = falso.de('abrir_producto').length;
    await hacer(() => useRed.setState({ enLinea: true }));
    expect(falso.de('abrir_producto')).toHaveLength(antes + 1);
    await hacer(() => falso.pendiente('abrir_producto').resolver(true));
    expect(cubierta()).toBeNull();
  });

  it('tras una caída del panel o de la red vuelve a abrirse sola, cada vez más espaciada, hasta que se ve', async () => {
    await abrirEn('/p/crm');
    const abiertas = () => falso.de('abrir_producto').length;
    const rechazar = (kind: string) => () =>
      falso.pendiente('abrir_producto').rechazar({ kind, message: '' });
    const interrumpida = (motivo: string) => () =>
      falso.emitir('producto-interrumpido', { clave: 'crm', motivo, recarga: false });
    const interrumpir = (motivo: string) => () => {
      falso.pendiente('abrir_producto').resolver(false);
      interrumpida(motivo)();
    };
    // No "online" event ever comes: only the panel, or the product's own host, was down.
    const fallos = [
      [rechazar('panel'), 'sinPanel'],
      [interrumpir('entrada'), 'sinPanel'],
      [rechazar('red'), 'sinPanel'],
      [interrumpir('conexion'), 'conexion'],
      [rechazar('timeout'), 'sinPanel'],
      [interrumpir('entrada'), 'sinPanel'],
    ] as const;
    for (const [i, [fallar, estado]] of fallos.entries()) {
      await hacer(fallar);
      expect(cubierta()?.getAttribute('data-estado')).toBe(estado);
      const espera = ESPERAS_DE_REINTENTO_MS[Math.min(i, ESPERAS_DE_REINTENTO_MS.length - 1)];
      await hacer(() => vi.advanceTimersByTime(espera - 1));
      expect(abiertas()).toBe(i + 1);
      await hacer(() => vi.advanceTimersByTime(1));
      expect(abiertas()).toBe(i + 2);
      // Opening again, still in the outage's words.
      expect(cubierta()?.getAttribute('data-estado')).toBe(estado);
    }
    await hacer(() => falso.pendiente('abrir_producto').resolver(true));
    expect(cubierta()).toBeNull();
    await hacer(() => vi.advanceTimersByTime(120_000));
    expect(abiertas()).toBe(fallos.length + 1);

    // The next outage starts again from the first wait, and "Reintentar" stays: it opens at
    // once, in place of the retry that was waiting.
    await hacer(interrumpida('entrada'));
    await hacer(() => vi.advanceTimersByTime(ESPERAS_DE_REINTENTO_MS[0]));
    expect(abiertas()).toBe(fallos.length + 2);
    await hacer(rechazar('panel'));
    await hacer(() => vi.advanceTimersByTime(1000));
    await hacer(() => cubierta()!.querySelector('button')!.click());
    expect(abiertas()).toBe(fallos.length + 3);
    await hacer(() => vi.advanceTimersByTime(ESPERAS_DE_REINTENTO_MS[1]));
    expect(abiertas()).toBe(fallos.length + 3);
    expect(falso.de('recargar_producto')).toHaveLength(0);
  });

  it('solo lo que la cubierta pide por sí sola va marcado como automático; el clic de la persona no', async () => {
    await abrirEn('/p/crm');
    const automatica = () => falso.de('abrir_producto').map((l) => l.argumentos.automatica);
    // The person's own opening of the product.
    await hacer(() => falso.pendiente('abrir_producto').rechazar({ kind: 'panel', message: '' }));
    // The cover's own retry.
    await hacer(() => vi.advanceTimersByTime(ESPERAS_DE_REINTENTO_MS[0]));
    await hacer(() => falso.pendiente('abrir_producto').resolver(false));
    // The network back.
    await hacer(() =>
      falso.emitir('producto-interrumpido', { clave: 'crm', motivo: 'conexion', recarga: false }),
    );
    await hacer(() => useRed.setState({ enLinea: false }));
    await hacer(() => useRed.setState({ enLinea: true }));
    await hacer(() => falso.pendiente('abrir_producto').resolver(false));
    // «Reintentar».
    await hacer(() =>
      falso.emitir('producto-interrumpido', { clave: 'crm', motivo: 'entrada', recarga: false }),
    );
    await hacer(() => cubierta()!.querySelector('button')!.click());
    expect(automatica()).toEqual([undefined, true, true, undefined]);
    expect(falso.de('abrir_producto')[3].argumentos).not.toHaveProperty('automatica');
  });

  it.each([
    ['un certificado rechazado', { motivo: 'certificado' }, 'certificado'],
    ['un proceso que cae una y otra vez', { motivo: 'proceso' }, 'caidoDeNuevo'],
    ['una apertura que el panel rechaza', { kind: 'forbidden' }, 'noAbierto'],
    ['un ticket que el panel rechaza', { motivo: 'rechazo', tipo: 'panel' }, 'rechazado'],
  ])('%s espera a la persona: no se reintenta solo', async (_caso, fallo, estado) => {
    await abrirEn('/p/crm');
    if ('kind' in fallo)
      await hacer(() => falso.pendiente('abrir_producto').rechazar({ ...fallo, message: '' }));
    else
      await hacer(() =>
        falso.emitir('producto-interrumpido', { clave: 'crm', ...fallo, recarga: false }),
      );
    await hacer(() => vi.advanceTimersByTime(120_000));
    expect(cubierta()?.getAttribute('data-estado')).toBe(estado);
    expect(falso.de('abrir_producto')).toHaveLength(1);
    expect(falso.de('recargar_producto')).toHaveLength(0);
  });

  it('un ticket rechazado se dice con sus propias palabras, no como una caída; «Reintentar» lo abre de nuevo', async () => {
    await abrirEn('/p/crm');
    await hacer(() => falso.pendiente('abrir_producto').resolver(false));
    await hacer(() =>
      falso.emitir('producto-interrumpido', {
        clave: 'crm',
        motivo: 'rechazo',
        recarga: false,
        tipo: 'panel',
      }),
    );
    expect(cubierta()?.getAttribute('data-estado')).toBe('rechazado');
    expect(cubierta()?.textContent).toContain('Quenlora no ha dejado abrir CRM.');
    expect(cubierta()?.textContent).not.toContain('no responde');
    expect(cubierta()?.textContent).not.toContain('Vuelve a intentarlo en unos segundos.');
    // Not the outage's cloud either.
    expect(cubierta()?.querySelector('.lucide-cloud-off')).toBeNull();
    expect(cubierta()?.querySelector('.lucide-ban')).not.toBeNull();
    await hacer(() => cubierta()!.querySelector('button')!.click());
    expect(falso.de('abrir_producto')).toHaveLength(2);
    // By hand, a new attempt: its own loading words.
    expect(cubierta()?.getAttribute('data-estado')).toBe('cargando');
  });

  it('una caída dice lo mismo durante sus reintentos hasta que el producto se ve o cambia la causa', async () => {
    await abrirEn('/p/crm');
    const estados = new Set<string | null | undefined>();
    // Every second of each wait and of each attempt, what the cover says.
    const mirar = async (ms: number) => {
      for (let t = 0; t < ms; t += 1000) {
        await hacer(() => vi.advanceTimersByTime(Math.min(1000, ms - t)));
        estados.add(cubierta()?.getAttribute('data-estado'));
      }
    };
    await hacer(() => falso.pendiente('abrir_producto').rechazar({ kind: 'panel', message: '' }));
    estados.add(cubierta()?.getAttribute('data-estado'));
    // Three retries of its own: the first two fail as the first did after a few seconds, the
    // third gets through but its page takes long to show.
    for (const i of [0, 1, 2]) {
      await mirar(ESPERAS_DE_REINTENTO_MS[i]);
      expect(falso.de('abrir_producto')).toHaveLength(i + 2);
      await mirar(9000);
      if (i < 2)
        await hacer(() =>
          falso.pendiente('abrir_producto').rechazar({ kind: 'timeout', message: '' }),
        );
      else await hacer(() => falso.pendiente('abrir_producto').resolver(false));
    }
    await mirar(20_000);
    expect([...estados]).toEqual(['sinPanel']);
    expect(cubierta()?.textContent).toContain('Quenlora no responde');

    // Another cause is told at once, in its own words.
    await hacer(() =>
      falso.emitir('producto-interrumpido', {
        clave: 'crm',
        motivo: 'conexion',
        recarga: false,
      }),
    );
    expect(cubierta()?.getAttribute('data-estado')).toBe('conexion');
    await hacer(() => falso.emitir('producto-listo', 'crm'));
    expect(cubierta()).toBeNull();
  });

  it('un reloj mal puesto se dice con su texto, se reintenta como una caída y se abre solo al corregirlo', async () => {
    await abrirEn('/p/crm');
    const reloj = 'La fecha u hora de este equipo no es correcta.';
    await hacer(() => falso.pendiente('abrir_producto').rechazar({ kind: 'reloj', message: '' }));
    expect(cubierta()?.getAttribute('data-estado')).toBe('reloj');
    expect(cubierta()?.textContent).toContain('No se pudo abrir CRM.');
    expect(cubierta()?.textContent).toContain(reloj);
    expect(cubierta()?.textContent).not.toContain('no responde');
    // The product list hears it too, for the home panel.
    expect(falso.de('productos_de_la_persona')).toHaveLength(1);

    // The same growing waits as an outage; the re-entry of a view says the same.
    await hacer(() => vi.advanceTimersByTime(ESPERAS_DE_REINTENTO_MS[0] - 1));
    expect(falso.de('abrir_producto')).toHaveLength(1);
    await hacer(() => vi.advanceTimersByTime(1));
    expect(falso.de('abrir_producto')).toHaveLength(2);
    await hacer(() => falso.pendiente('abrir_producto').resolver(false));
    await hacer(() =>
      falso.emitir('producto-interrumpido', {
        clave: 'crm',
        motivo: 'entrada',
        recarga: false,
        tipo: 'reloj',
      }),
    );
    expect(cubierta()?.getAttribute('data-estado')).toBe('reloj');
    expect(cubierta()?.textContent).toContain(reloj);
    await hacer(() => vi.advanceTimersByTime(ESPERAS_DE_REINTENTO_MS[1] - 1));
    expect(falso.de('abrir_producto')).toHaveLength(2);
    await hacer(() => vi.advanceTimersByTime(1));
    expect(falso.de('abrir_producto')).toHaveLength(3);

    // The clock is right: this opening goes through and the product shows with no click.
    await hacer(() => falso.pendiente('abrir_producto').resolver(false));
    expect(cubierta()?.getAttribute('data-estado')).toBe('reloj');
    await hacer(() => falso.emitir('producto-listo', 'crm'));
    expect(cubierta()).toBeNull();
    await hacer(() => vi.advanceTimersByTime(120_000));
    expect(falso.de('abrir_producto')).toHaveLength(3);
  });

  it('con el llavero bloqueado lo dice y no se reintenta sola: solo el clic vuelve a abrirlo', async () => {
    await abrirEn('/p/crm');
    const llavero = 'Quenlora no puede usar el llavero del sistema';
    const boton = () =>
      [...pintado!.contenedor.querySelectorAll('button')].find((b) =>
        b.textContent?.includes('Reintentar'),
      );
    // An opening, and then a page's re-entry, each met the locked keyring.
    const fallos: (() => void)[] = [
      () =>
        falso.pendiente('abrir_producto').rechazar({
          kind: 'interno',
          message: 'llavero',
          cause: 'almacen_cerrado',
        }),
      () =>
        falso.emitir('producto-interrumpido', {
          clave: 'crm',
          motivo: 'entrada',
          recarga: false,
          tipo: 'interno',
          causa: 'almacen_cerrado',
        }),
    ];
    for (const [i, fallo] of fallos.entries()) {
      await hacer(fallo);
      expect(cubierta()?.getAttribute('data-estado')).toBe('llaveroCerrado');
      expect(cubierta()?.textContent).toContain('No se pudo abrir CRM.');
      expect(cubierta()?.textContent).toContain(llavero);
      await hacer(() => vi.advanceTimersByTime(120_000));
      expect(falso.de('abrir_producto')).toHaveLength(i + 1);
      // The click, which alone may bring the keyring's prompt.
      await hacer(() => boton()!.click());
      expect(falso.de('abrir_producto')).toHaveLength(i + 2);
      expect(ordenes().at(-1)?.automatica).toBeUndefined();
    }
  });

  it('una apertura rechazada por el panel pregunta por la sesión', async () => {
    await abrirEn('/p/crm');
    await hacer(() =>
      falso.pendiente('abrir_producto').rechazar({ kind: 'unauthorized', message: 'x' }),
    );
    expect(falso.de('sesion_actual')).toHaveLength(1);
    // Asked by the page itself: the native side never brings the keyring's prompt for it.
    expect(falso.de('sesion_actual')[0].argumentos).toEqual({ automatica: true });
    expect(cubierta()?.getAttribute('data-estado')).toBe('noAbierto');
    expect(cubierta()?.textContent).toContain('No se pudo abrir CRM.');
  });

  it('si abrir_producto contesta true la cubierta se va en seguida', async () => {
    await abrirEn('/p/crm');
    expect(cubierta()).not.toBeNull();
    await hacer(() => falso.pendiente('abrir_producto').resolver(true));
    expect(cubierta()).toBeNull();
  });
});

describe('zona', () => {
  it('mide en píxeles físicos y envía como mucho un mover_producto por fotograma, ninguno si no cambia', async () => {
    vi.stubGlobal('devicePixelRatio', 1.5);
    let caja = { left: 0, top: 44, width: 800, height: 600 };
    const medir = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(
      () =>
        ({
          ...caja,
          x: caja.left,
          y: caja.top,
          right: 0,
          bottom: 0,
          toJSON: () => ({}),
        }) as DOMRect,
    );
    await abrirEn('/p/crm');
    expect(ordenes()[0].zona).toEqual({ x: 0, y: 66, ancho: 1200, alto: 900 });
    const elemento = pintado!.contenedor.querySelector('[data-producto="crm"]')!;

    await hacer(() => {
      window.dispatchEvent(new Event('resize'));
      cambiarTamano(elemento);
    });
    await hacer(() => vi.advanceTimersToNextFrame());
    expect(falso.de('mover_producto')).toHaveLength(0);

    for (const ancho of [700, 650, 601]) {
      caja = { ...caja, width: ancho };
      await hacer(() => window.dispatchEvent(new Event('resize')));
    }
    caja = { ...caja, width: 600.5 };
    cambiarTamano(elemento);
    await hacer(() => vi.advanceTimersToNextFrame());
    expect(falso.de('mover_producto').map((l) => l.argumentos)).toEqual([
      { zona: { x: 0, y: 66, ancho: 900.75, alto: 900 } },
    ]);
    medir.mockRestore();
    vi.unstubAllGlobals();
  });
});
