// The product host and the command palette in Chromium at a device pixel ratio of 1.5: what the
// page tells the native side about the product view, and how the host looks under the palette.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  AJUSTES,
  CAPTURAS,
  detenerReloj,
  ES,
  llamadas,
  llamadasDe,
  prepararNavegador,
  respuestas,
} from './entorno.mjs';

const RATIO = 1.5;
const entorno = prepararNavegador({ deviceScaleFactor: RATIO });

const producto = (clave, nombre, servicio) => ({
  clave,
  nombre,
  url: `https://${clave}.quenlora.example`,
  icono: null,
  servicio,
});
const PRODUCTOS = [
  producto('crm', 'CRM', 'crm'),
  producto('tareas', 'Tareas', 'tareas'),
  producto('facturacion', 'Facturación', 'facturacion'),
  producto('correo', 'Correo', 'correo'),
];
const ANA = { email: 'ana.ruiz@quenlora.example', nombre: 'Ana Ruiz' };

function dentro(cambios = {}) {
  return respuestas({
    sesion_actual: ANA,
    productos_de_la_persona: PRODUCTOS,
    catalogo_publico: [],
    soluciones_publicas: [],
    enlace_pendiente: null,
    modo_tpv_estado: { activo: false, disponible: true },
    correo_no_leidos: { correo: ANA.email, total: 3 },
    portapapeles_leer: '',
    abrir_producto: false,
    ocultar_producto: null,
    mover_producto: null,
    zoom_producto: null,
    'plugin:webview|set_webview_zoom': null,
    ...cambios,
  });
}

/** The element's rectangle in physical pixels, as the native side should get it. */
const zonaDe = (localizador) =>
  localizador.evaluate((e, ratio) => {
    const caja = e.getBoundingClientRect();
    return {
      x: caja.left * ratio,
      y: caja.top * ratio,
      ancho: caja.width * ratio,
      alto: caja.height * ratio,
    };
  }, RATIO);

const ordenesDeVista = async (pagina) =>
  (await llamadas(pagina))
    .filter((l) => ['abrir_producto', 'ocultar_producto', 'mover_producto'].includes(l.clave))
    .map((l) => ({ ...l.argumentos, orden: l.clave }));

/** Waits until the page has made `n` calls of the product view's commands. */
const esperarOrdenes = (pagina, n) =>
  pagina.waitForFunction(
    (n) =>
      window.__llamadas.filter((l) => /^(abrir|ocultar|mover)_producto$/.test(l.clave)).length >= n,
    n,
  );

/** Lets two display frames pass, so that a pending zone check has run. */
const dosFotogramas = (pagina) =>
  pagina.evaluate(
    () => new Promise((listo) => requestAnimationFrame(() => requestAnimationFrame(listo))),
  );

describe('anfitrión de producto a 1,5 píxeles por unidad', () => {
  it('abre en su zona física, sigue al tamaño, se oculta bajo la paleta y vuelve con Escape', async () => {
    const { pagina, avisos } = await entorno.abrir('/', dentro());
    await pagina.locator('main').getByRole('button', { name: /CRM/ }).first().click();
    await pagina.waitForURL(/#\/p\/crm$/);
    await esperarOrdenes(pagina, 1);

    const rectangulo = pagina.locator('main [data-producto="crm"]');
    const [abrir] = await ordenesDeVista(pagina);
    assert.equal(abrir.orden, 'abrir_producto');
    assert.equal(abrir.clave, 'crm');
    assert.equal(abrir.secuencia, 1, 'la primera petición de la página lleva el 1');
    assert.equal(abrir.ruta, null);
    assert.equal(abrir.oscuro, false);
    assert.deepEqual(abrir.zona, await zonaDe(rectangulo));
    assert.equal(abrir.zona.y, 44 * RATIO, 'justo debajo de la barra de 44 px');
    assert.equal(abrir.zona.x, 0);

    // A resize that leaves the rectangle as it was sends nothing; a real one sends its zone.
    await pagina.evaluate(() => window.dispatchEvent(new Event('resize')));
    await dosFotogramas(pagina);
    assert.equal((await ordenesDeVista(pagina)).length, 1);
    await pagina.setViewportSize({ width: 1100, height: 700 });
    await esperarOrdenes(pagina, 2);
    await dosFotogramas(pagina);
    const movidas = (await ordenesDeVista(pagina)).filter((o) => o.orden === 'mover_producto');
    assert.ok(movidas.length >= 1);
    assert.deepEqual(movidas.at(-1).zona, await zonaDe(rectangulo));
    assert.equal(
      new Set(movidas.map((m) => JSON.stringify(m.zona))).size,
      movidas.length,
      'ninguna zona repetida',
    );

    // Ctrl+K: the palette opens and the product view hides with the next number.
    const antes = (await ordenesDeVista(pagina)).length;
    await pagina.keyboard.press('Control+k');
    const paleta = pagina.getByRole('dialog');
    await paleta.waitFor();
    await esperarOrdenes(pagina, antes + 1);
    assert.deepEqual((await ordenesDeVista(pagina)).at(-1), {
      orden: 'ocultar_producto',
      secuencia: 2,
    });
    assert.ok(await paleta.getByRole('combobox').evaluate((e) => e === document.activeElement));
    assert.deepEqual(
      await paleta
        .getByRole('option')
        .evaluateAll((l) => l.map((e) => e.querySelector('.truncate').textContent)),
      [
        ES.nav.home,
        'CRM',
        'Tareas',
        'Facturación',
        'Correo',
        ES.panel.caja,
        ES.ajustes.titulo,
        ES.portapapeles.abrir,
        ES.calculadora.abrir,
        ES.documentos.abrir,
        ES.login.salir,
      ],
    );
    await pagina.keyboard.press('ArrowDown');
    await pagina.keyboard.press('ArrowDown');
    await pagina.waitForTimeout(400);
    await pagina.screenshot({ path: CAPTURAS + 'producto-con-paleta.png' });

    // Escape: the palette closes and the product opens again, measured anew, with no ruta.
    await pagina.keyboard.press('Escape');
    await paleta.waitFor({ state: 'detached' });
    await esperarOrdenes(pagina, antes + 2);
    const otraVez = (await ordenesDeVista(pagina)).at(-1);
    assert.equal(otraVez.orden, 'abrir_producto');
    assert.equal(otraVez.clave, 'crm');
    assert.equal(otraVez.secuencia, 3);
    assert.equal(otraVez.ruta, null);
    assert.deepEqual(otraVez.zona, await zonaDe(rectangulo));
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('la paleta filtra sin distinguir mayúsculas y Enter abre la caja de Facturación', async () => {
    const { pagina } = await entorno.abrir('/', dentro());
    await pagina.locator('main').getByText('Tienes 4 productos listos para abrir.').waitFor();
    await pagina.getByRole('button', { name: ES.nav.search }).click();
    await pagina.getByRole('combobox').fill('  CaJa');
    assert.deepEqual(await pagina.getByRole('option').allTextContents(), [
      ES.panel.caja + ES.palette.groupActions,
    ]);
    await pagina.keyboard.press('Enter');
    await pagina.waitForURL(/#\/p\/facturacion\?ruta=%2Ftpv$/);
    await esperarOrdenes(pagina, 1);
    assert.deepEqual(
      (await ordenesDeVista(pagina)).map((o) => [o.orden, o.clave, o.ruta]),
      [['abrir_producto', 'facturacion', '/tpv']],
    );

    await pagina.keyboard.press('Control+k');
    await pagina.getByRole('combobox').fill('nada de esto ');
    await pagina.getByText('Nada coincide con «nada de esto »').waitFor();
    await pagina.close();
  });

  it('con muchos productos los botones quedan en iconos; el correo lleva su insignia', async () => {
    const muchos = [
      ...PRODUCTOS,
      ...['uno', 'dos', 'tres', 'cuatro', 'cinco', 'seis'].map((n) =>
        producto(`extra-${n}`, `Extra ${n}`, null),
      ),
    ];
    const { pagina } = await entorno.abrir('/', dentro({ productos_de_la_persona: muchos }));
    const barra = pagina.getByRole('navigation', { name: ES.nav.products });
    const correo = barra.getByRole('button', { name: 'Correo' });
    await correo.locator('[title="3 mensajes sin leer"]').waitFor();
    assert.equal((await correo.getAttribute('aria-describedby')) !== null, true);
    await pagina.setViewportSize({ width: 1600, height: 800 });
    await barra.getByText('Extra seis').waitFor();
    await pagina.screenshot({
      path: CAPTURAS + 'producto-botones-texto.png',
      clip: { x: 0, y: 0, width: 1600, height: 44 },
    });
    await pagina.setViewportSize({ width: 900, height: 800 });
    await barra.getByText('Extra seis').waitFor({ state: 'detached' });
    assert.equal(await barra.getByRole('button', { name: 'Extra seis' }).count(), 1);
    await pagina.screenshot({
      path: CAPTURAS + 'producto-botones-iconos.png',
      clip: { x: 0, y: 0, width: 900, height: 44 },
    });
    await pagina.close();
  });

  it('modo caja activo al entrar: sin barra, quiosco_aplicar y la caja a toda la ventana', async () => {
    const { pagina, avisos } = await entorno.abrir(
      '/',
      dentro({ modo_tpv_estado: { activo: true, disponible: true }, quiosco_aplicar: null }),
      { reloj: true },
    );
    await pagina.waitForURL(/#\/p\/facturacion\?ruta=%2Ftpv$/);
    await esperarOrdenes(pagina, 1);
    // The cover counts its seconds on the page's clock from here, so it is still opening when
    // its picture is taken.
    await detenerReloj(pagina);
    assert.deepEqual(await llamadasDe(pagina, 'quiosco_aplicar'), [{ activo: true }]);
    assert.equal(await pagina.locator('header').count(), 0);
    const [abrir] = await ordenesDeVista(pagina);
    assert.equal(abrir.ruta, '/tpv');
    assert.deepEqual(abrir.zona, { x: 0, y: 0, ancho: 1280 * RATIO, alto: 800 * RATIO });
    // The palette is not there in the kiosk layout.
    await pagina.keyboard.press('Control+k');
    await pagina.waitForTimeout(100);
    assert.equal(await pagina.getByRole('dialog').count(), 0);
    await pagina.getByText('Abriendo Facturación…').waitFor();
    await pagina.waitForTimeout(500);
    await pagina.screenshot({ path: CAPTURAS + 'producto-modo-caja.png' });
    await pagina.clock.resume();

    await pagina.evaluate(() => window.__emitir('modo-tpv-salida', null));
    await pagina.locator('header').waitFor();
    assert.match(pagina.url(), /#\/$/);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('la cubierta lenta, en oscuro', async () => {
    const OSCUROS = { ...AJUSTES, tema: 'oscuro' };
    const { pagina } = await entorno.abrir(
      '/',
      dentro({ ajustes_leer: OSCUROS, ajustes_guardar: OSCUROS }),
      { reloj: true },
    );
    const tareas = pagina
      .locator('main')
      .getByRole('button', { name: /Tareas/ })
      .first();
    await tareas.waitFor();
    // Stopped before the opening, so that the cover cannot turn slow before the test sees it
    // opening.
    await detenerReloj(pagina);
    await tareas.click();
    await pagina.getByText('Abriendo Tareas…').waitFor();
    await pagina.clock.runFor(9000);
    await pagina.getByText(ES.producto.lentoAyuda).waitFor();
    await pagina.clock.resume();
    await pagina.waitForTimeout(400);
    await pagina.screenshot({ path: CAPTURAS + 'producto-lento-oscuro.png' });
    await pagina.getByRole('button', { name: ES.red.reintentar }).click();
    await pagina.waitForFunction(() =>
      window.__llamadas.some((l) => l.clave === 'recargar_producto'),
    );
    await pagina.close();
  });

  it('un proceso web caído, un certificado no válido, una página que no contesta y un panel caído, en la cubierta del producto', async () => {
    const { pagina, avisos } = await entorno.abrir(
      '/',
      dentro({ abrir_producto: true, recargar_producto: null }),
      { reloj: true },
    );
    await pagina
      .locator('main')
      .getByRole('button', { name: /Tareas/ })
      .first()
      .click();
    await pagina.waitForFunction(() =>
      window.__llamadas.some(
        (l) => l.clave === 'plugin:event|listen' && l.argumentos.evento === 'producto-interrumpido',
      ),
    );
    // After an outage the cover opens the product again by itself, two seconds later: on the
    // stopped clock that never comes, so each "Reintentar" below is still there to be clicked.
    await detenerReloj(pagina);
    const caso = async (carga, texto, captura) => {
      await pagina.evaluate((c) => window.__emitir('producto-interrumpido', c), carga);
      await pagina.getByText(texto).waitFor();
      await pagina.waitForTimeout(500);
      await pagina.screenshot({ path: CAPTURAS + captura });
    };
    await caso(
      { clave: 'tareas', motivo: 'proceso', recarga: true },
      ES.producto.caido.replace('{{nombre}}', 'Tareas'),
      'producto-caido.png',
    );
    const aperturas = () =>
      pagina.evaluate(() => window.__llamadas.filter((l) => l.clave === 'abrir_producto').length);
    // A view that never reached its page may hold a spent ticket: retrying opens it afresh.
    const reintentar = async () => {
      const antes = await aperturas();
      await pagina.getByRole('button', { name: ES.red.reintentar }).click();
      await pagina.waitForFunction(
        (n) => window.__llamadas.filter((l) => l.clave === 'abrir_producto').length > n,
        antes,
      );
    };
    await caso(
      { clave: 'tareas', motivo: 'certificado', recarga: false },
      ES.producto.certificadoAyuda,
      'producto-certificado.png',
    );
    await reintentar();
    await caso(
      { clave: 'tareas', motivo: 'conexion', recarga: false },
      ES.producto.sinConexion.replace('{{nombre}}', 'Tareas'),
      'producto-sin-conexion.png',
    );
    await reintentar();
    await caso(
      { clave: 'tareas', motivo: 'entrada', recarga: false },
      ES.producto.sinPanel.replace('{{nombre}}', 'Tareas'),
      'producto-sin-panel.png',
    );
    await reintentar();
    assert.equal(
      await pagina.evaluate(() => window.__llamadas.some((l) => l.clave === 'recargar_producto')),
      false,
    );
    assert.deepEqual(avisos, []);
    await pagina.close();
  });
});
