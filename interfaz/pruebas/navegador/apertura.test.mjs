// Opening a product when the panel refuses its ticket, refuses the session, or this computer's
// clock is wrong, in Chromium against dist/: what the cover, the home panel and the welcome
// screen tell the person, and what is asked again by itself (on the page's clock, which the test
// moves).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { CAPTURAS, ES, prepararNavegador, producto, respuestasDeDentro } from './entorno.mjs';

const entorno = prepararNavegador();

const PRODUCTOS = [producto('crm', 'CRM', 'crm'), producto('tareas', 'Tareas', 'tareas')];
const ANA = { email: 'ana.ruiz@quenlora.example', nombre: 'Ana Ruiz' };
const RELOJ = { $rechazo: { kind: 'reloj', message: 'la hora no coincide' } };
// The longest wait between the retries after an outage (src/estado/reintento.ts).
const ESPERA_MAYOR = 30_000;

const dentro = (cambios = {}) => respuestasDeDentro(ANA, PRODUCTOS, cambios);

const cuantas = (pagina, clave) =>
  pagina.evaluate((c) => window.__llamadas.filter((l) => l.clave === c).length, clave);
const esperarMas = (pagina, clave, n) =>
  pagina.waitForFunction(
    ([c, n]) => window.__llamadas.filter((l) => l.clave === c).length > n,
    [clave, n],
  );
const abrirDesdeInicio = (pagina, nombre) =>
  pagina
    .locator('main')
    .getByRole('button', { name: new RegExp(nombre) })
    .first()
    .click();
const cubierta = (pagina) => pagina.locator('[role="status"][data-estado]');
const escuchando = (pagina, evento) =>
  pagina.waitForFunction(
    (e) =>
      window.__llamadas.some((l) => l.clave === 'plugin:event|listen' && l.argumentos.evento === e),
    evento,
  );
/** The capture once every entrance has ended (the endless background ones go on). */
const capturar = async (pagina, nombre) => {
  await pagina.clock.runFor(600);
  await pagina.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((a) => a.effect?.getComputedTiming().iterations !== Infinity)
        .map((a) => a.finished.catch(() => {})),
    ),
  );
  await pagina.screenshot({ path: CAPTURAS + nombre });
};

describe('abrir un producto cuando el panel o el reloj lo impiden', () => {
  it('un 401 cuya renovación el panel rechaza termina la sesión con la bienvenida de sesión caducada', async () => {
    const { pagina, avisos } = await entorno.abrir(
      '/',
      dentro({ abrir_producto: { $pendiente: true } }),
      { reloj: true },
    );
    await pagina.getByText('CRM').first().waitFor();
    await abrirDesdeInicio(pagina, 'CRM');
    await esperarMas(pagina, 'abrir_producto', 0);
    // As the native side does it: the renewal refused, the session ends (the event, and no
    // session any more, with its notice), then the opening answers the refusal.
    await pagina.evaluate(() => {
      window.__respuestas.sesion_actual = null;
      window.__respuestas.aviso_de_sesion = { motivo: 'caducada', nombre: '' };
      window.__emitir('sesion-caducada', null);
      window.__soltar('abrir_producto', {
        $rechazo: { kind: 'unauthorized', message: 'hace falta volver a entrar' },
      });
    });
    await pagina.getByText(ES.login.errores.caducada).waitFor();
    await pagina.getByRole('button', { name: 'Entrar con Quenlora' }).waitFor();
    await capturar(pagina, 'apertura-401-sesion-caducada.png');
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('un reloj mal puesto a mitad de sesión se dice en la cubierta y en el inicio, y al corregirlo el producto se abre solo', async () => {
    const { pagina, avisos } = await entorno.abrir('/', dentro({ abrir_producto: RELOJ }), {
      reloj: true,
    });
    await pagina.getByText('CRM').first().waitFor();
    // The list was loaded before the clock went wrong; from now on the panel's tokens do not fit.
    await pagina.evaluate((r) => (window.__respuestas.productos_de_la_persona = r), RELOJ);
    await abrirDesdeInicio(pagina, 'CRM');
    await pagina.getByText(ES.login.errores.reloj).waitFor();
    assert.equal(await cubierta(pagina).getAttribute('data-estado'), 'reloj');
    assert.equal(await pagina.getByText(/no responde/).count(), 0);
    await capturar(pagina, 'apertura-reloj-cubierta.png');

    // Asked again by itself, with the growing waits of an outage (their exact lengths are the
    // unit tests' matter). This page's clock also flows on its own: retries may have gone
    // before the count, and the next one is then a longer wait away. Moving on by the longest
    // wait reaches it either way.
    for (let vez = 0; vez < 2; vez++) {
      const antes = await cuantas(pagina, 'abrir_producto');
      await pagina.clock.runFor(ESPERA_MAYOR);
      await esperarMas(pagina, 'abrir_producto', antes);
      await pagina.getByText(ES.login.errores.reloj).waitFor();
    }

    // The home panel keeps the list and says why nothing opens.
    await pagina.getByRole('button', { name: 'Inicio' }).first().click();
    await pagina.locator('main').getByText(ES.login.errores.reloj).waitFor();
    await pagina
      .locator('main')
      .getByRole('button', { name: /Tareas/ })
      .first()
      .waitFor();
    await capturar(pagina, 'apertura-reloj-inicio.png');

    // Back on the product, the clock is put right: it opens with no click.
    await abrirDesdeInicio(pagina, 'CRM');
    await pagina.getByText(ES.login.errores.reloj).waitFor();
    // Counted with the change of answers, so that a retry that goes on its own after it counts.
    const antes = await pagina.evaluate((p) => {
      window.__respuestas.abrir_producto = false;
      window.__respuestas.productos_de_la_persona = p;
      return window.__llamadas.filter((l) => l.clave === 'abrir_producto').length;
    }, PRODUCTOS);
    await pagina.clock.runFor(ESPERA_MAYOR);
    await esperarMas(pagina, 'abrir_producto', antes);
    await escuchando(pagina, 'producto-listo');
    await pagina.evaluate(() => window.__emitir('producto-listo', 'crm'));
    await cubierta(pagina).waitFor({ state: 'detached' });
    // The home panel no longer says it once the list got through.
    await pagina.getByRole('button', { name: 'Inicio' }).first().click();
    await pagina.clock.runFor(30_000);
    await pagina.locator('main').getByText(ES.login.errores.reloj).waitFor({ state: 'detached' });
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('un ticket que el panel rechaza (403) no se dice como «no responde» ni se reintenta solo', async () => {
    const { pagina, avisos } = await entorno.abrir('/', dentro(), { reloj: true });
    await pagina.getByText('Tareas').first().waitFor();
    await abrirDesdeInicio(pagina, 'Tareas');
    await escuchando(pagina, 'producto-interrumpido');
    // The product opened at its own address, which sent its view to the panel's entry, whose
    // ticket the panel refused.
    await pagina.evaluate(() =>
      window.__emitir('producto-interrumpido', {
        clave: 'tareas',
        motivo: 'rechazo',
        recarga: false,
        tipo: 'panel',
      }),
    );
    await pagina.getByText(ES.producto.rechazado.replace('{{nombre}}', 'Tareas')).waitFor();
    assert.equal(await cubierta(pagina).getAttribute('data-estado'), 'rechazado');
    assert.equal(await pagina.getByText(/no responde/).count(), 0);
    // Its own words and sign: not the outage's, which say to wait a few seconds.
    assert.equal(await pagina.getByText(ES.producto.sinPanelAyuda).count(), 0);
    assert.equal(await cubierta(pagina).locator('.lucide-cloud-off').count(), 0);
    assert.equal(await cubierta(pagina).locator('.lucide-ban').count(), 1);
    await capturar(pagina, 'apertura-403-ticket-rechazado.png');
    const antes = await cuantas(pagina, 'abrir_producto');
    await pagina.clock.runFor(120_000);
    assert.equal(await cuantas(pagina, 'abrir_producto'), antes);
    // "Reintentar" opens it afresh.
    await pagina.getByRole('button', { name: ES.red.reintentar }).click();
    await esperarMas(pagina, 'abrir_producto', antes);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });
});
