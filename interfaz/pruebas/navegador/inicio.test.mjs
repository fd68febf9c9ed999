// The home panel of a signed-in person in Chromium, in both themes.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { AJUSTES, CAPTURAS, ES, llamadasDe, prepararNavegador, respuestas } from './entorno.mjs';

const entorno = prepararNavegador();

const producto = (clave, nombre, servicio) => ({
  clave,
  nombre,
  url: `https://${clave}.quenlora.example`,
  icono: null,
  servicio,
});
const PRODUCTOS = [
  producto('crm', 'CRM', 'crm'),
  producto('facturacion', 'Facturación', 'facturacion'),
  producto('correo', 'Correo', 'correo'),
  producto('agenda-citas', 'Agenda de citas del centro de estética y fisioterapia', null),
];
const CATALOGO = [
  { clave: 'crm', nombre: 'Otro nombre del CRM', resumen: null },
  {
    clave: 'reservas',
    nombre: 'Reservas',
    resumen: 'Reservas de mesas y salas. Desde 9 € al mes.',
  },
  {
    clave: 'inventario',
    nombre: 'Inventario',
    resumen: 'Controla el stock de tus almacenes. Avisa cuando algo se acaba.',
  },
];
const SOLUCIONES = [
  'taller',
  'bodega',
  'gimnasio',
  'academia',
  'ong',
  'imprenta',
  'taxi',
  'viajes',
].map((id) => ({ id, nombre: id }));

function dentro(tema) {
  return respuestas({
    ajustes_leer: { ...AJUSTES, tema, recientes: ['correo', 'ya-no-existe', 'crm'] },
    sesion_actual: { email: 'ana.ruiz@quenlora.example', nombre: 'Ana Ruiz' },
    productos_de_la_persona: PRODUCTOS,
    catalogo_publico: CATALOGO,
    soluciones_publicas: SOLUCIONES,
    ver_catalogo_en_la_web: null,
  });
}

const nombres = (localizador) => localizador.evaluateAll((l) => l.map((e) => e.textContent.trim()));

describe('panel de inicio', () => {
  for (const tema of ['claro', 'oscuro']) {
    it(`saludo, continuar, caja, productos y lo que falta del catálogo (${tema})`, async () => {
      const { pagina, avisos } = await entorno.abrir('/', dentro(tema));
      await pagina.setViewportSize({ width: 1280, height: 1300 });
      const main = pagina.locator('main');
      await main.getByText('Tienes 4 productos listos para abrir.').waitFor();
      await main.getByText(ES.panel.masTitulo).waitFor();

      const continuar = main.locator('section', {
        has: pagina.getByRole('heading', { name: ES.panel.continuar }),
      });
      assert.deepEqual(await nombres(continuar.getByRole('button')), ['Correo', 'CRM']);
      const tarjetas = main.locator('section', {
        has: pagina.getByRole('heading', { name: ES.home.productos }),
      });
      assert.equal(await tarjetas.getByRole('button').count(), 4);
      assert.ok(await tarjetas.getByRole('button').first().getByText('Ctrl 2').isVisible());
      assert.ok(
        await tarjetas
          .getByText(ES.producto.desc.otro.replace('{{nombre}}', PRODUCTOS[3].nombre))
          .isVisible(),
      );
      assert.ok(await tarjetas.getByText('+2 soluciones más').isVisible());
      const faltan = main.locator('section', {
        has: pagina.getByRole('heading', { name: ES.panel.masTitulo }),
      });
      assert.deepEqual(await nombres(faltan.locator('button[aria-expanded] .font-medium')), [
        'Tareas',
        'Fichaje',
        'Estadísticas',
        'Reservas',
        'Inventario',
      ]);
      // A summary that talks about prices is not shown; the generic text stands in.
      assert.ok(await faltan.getByText(ES.panel.productoGenerico).isVisible());
      assert.ok(
        await faltan.getByText('Controla el stock de tus almacenes.', { exact: true }).isVisible(),
      );

      // Nothing sticks out sideways at this width or a narrow one.
      for (const ancho of [1280, 700]) {
        await pagina.setViewportSize({ width: ancho, height: 1300 });
        const desborde = await pagina.evaluate(() =>
          [...document.querySelectorAll('main *')].some(
            (e) => e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).overflowX === 'auto',
          ),
        );
        assert.equal(desborde, false, `desborde a ${ancho} px`);
        await pagina.waitForTimeout(1200);
        await pagina.screenshot({
          path: `${CAPTURAS}inicio-${tema}${ancho === 700 ? '-estrecho' : ''}.png`,
        });
      }
      assert.deepEqual(avisos, []);
      await pagina.close();
    });
  }

  it('mientras llega la lista de productos dice que está cargando, no que no hay ninguno', async () => {
    const tabla = dentro('claro');
    tabla.productos_de_la_persona = { $pendiente: true };
    const { pagina, avisos } = await entorno.abrir('/', tabla);
    const main = pagina.locator('main');
    await main.getByRole('heading', { name: /Ana/ }).waitFor();
    assert.equal(await main.getByText(ES.home.cargandoProductos).count(), 2);
    assert.equal(await main.getByText(ES.home.sinProductos).count(), 0);
    await pagina.waitForTimeout(1200);
    await pagina.screenshot({ path: `${CAPTURAS}inicio-cargando.png` });
    await pagina.evaluate(() => window.__soltar('productos_de_la_persona', []));
    await main.getByText(ES.home.sinProductos).first().waitFor();
    assert.equal(await main.getByText(ES.home.cargandoProductos).count(), 0);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('con el llavero bloqueado lo dice con un botón, no lo reintenta solo, y el clic vuelve a pedirla', async () => {
    const tabla = dentro('claro');
    tabla.productos_de_la_persona = {
      $rechazo: {
        kind: 'interno',
        message:
          'error interno: llavero: el almacén de secretos está bloqueado o rechazó la operación ' +
          '(hay que desbloquear el llavero): la entrada está en un llavero bloqueado',
        cause: 'almacen_cerrado',
      },
    };
    const { pagina, avisos } = await entorno.abrir('/', tabla);
    const main = pagina.locator('main');
    await main.getByText(ES.login.errores.llaveroCerrado).waitFor();
    await pagina.evaluate(() => document.fonts.ready);
    await pagina.waitForTimeout(2500);
    await pagina.screenshot({ path: `${CAPTURAS}inicio-llavero-bloqueado.png` });
    // Past the list's first retry wait: nothing asked again by itself.
    assert.equal((await llamadasDe(pagina, 'productos_de_la_persona')).length, 1);

    await pagina.evaluate((p) => Object.assign(window.__respuestas, p), {
      productos_de_la_persona: PRODUCTOS,
    });
    await main.getByRole('button', { name: ES.home.reintentar }).click();
    await main.getByText('Facturación').first().waitFor();
    const pedidas = await llamadasDe(pagina, 'productos_de_la_persona');
    assert.equal(pedidas.length, 2);
    assert.deepEqual(pedidas[1], {});
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('la tarjeta de lo no incluido se abre y lleva a la web; "Caja" abre la caja de Facturación', async () => {
    const { pagina } = await entorno.abrir('/', dentro('claro'));
    const tareas = pagina.locator('main button[aria-expanded]', { hasText: 'Tareas' });
    await tareas.click();
    assert.equal(await tareas.getAttribute('aria-expanded'), 'true');
    await pagina.getByText(ES.panel.pideloAlAdmin).waitFor();
    assert.ok(await pagina.getByText(ES.escaparate.etiquetas.tareas.tableros).isVisible());
    await pagina.getByRole('button', { name: ES.panel.verEnLaWeb }).click();
    await pagina.waitForTimeout(400);
    await pagina.screenshot({ path: `${CAPTURAS}inicio-tarjeta-abierta.png` });

    await pagina.getByRole('button', { name: new RegExp(`^${ES.panel.caja}`) }).click();
    await pagina.waitForFunction(() => window.location.hash === '#/p/facturacion?ruta=%2Ftpv');
    assert.deepEqual(await llamadasDe(pagina, 'ver_catalogo_en_la_web'), [{}]);
    await pagina.close();
  });
});
