// The settings dialog of a signed-in person with an invoicing product, in Chromium.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  AJUSTES,
  CAPTURAS,
  detenerReloj,
  ES,
  llamadasDe,
  prepararNavegador,
  respuestas,
} from './entorno.mjs';

const entorno = prepararNavegador();
/** How long a settings change waits before it is saved. */
const ESPERA_DE_GUARDADO_MS = 300;

const dentro = (cambios = {}) =>
  respuestas({
    sesion_actual: { email: 'ana.ruiz@quenlora.example', nombre: 'Ana Ruiz' },
    productos_de_la_persona: [
      {
        clave: 'facturacion',
        nombre: 'Facturación',
        url: 'https://f.quenlora.example',
        icono: null,
        servicio: 'facturacion',
      },
    ],
    catalogo_publico: [],
    soluciones_publicas: [],
    // The record as saved after the test's one change.
    ajustes_guardar: { ...AJUSTES, tema: 'oscuro' },
    // Off when the page asks at start, so that the page keeps its whole layout; the test turns
    // it on before the settings screen asks.
    modo_tpv_estado: { activo: false, disponible: false },
    modo_tpv_fijar: { $rechazo: { kind: 'interno', message: 'orden no disponible todavía' } },
    ...cambios,
  });

// Opens the settings with their shortcut as soon as the live screen listens for it. The built
// first screen is a still picture with no keyboard handlers, and the live screen takes its place
// a moment before its shortcuts are listened for; opening is idempotent, so the key is pressed
// again until the dialog shows.
async function abrirAjustesConElAtajo(pagina) {
  await pagina.locator('[data-primera]').waitFor({ state: 'detached' });
  const dialogo = pagina.getByRole('dialog', { name: ES.ajustes.titulo });
  for (let intento = 0; intento < 20 && !(await dialogo.isVisible()); intento += 1) {
    await pagina.keyboard.press('Control+Comma');
    await dialogo.waitFor({ timeout: 1500 }).catch(() => {});
  }
  await dialogo.waitFor();
  return dialogo;
}

const enfocado = (pagina) =>
  pagina.evaluate(
    () => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent,
  );

describe('ajustes', () => {
  it('Ctrl+, abre con el foco en cerrar, Tab da la vuelta, Escape cierra y devuelve el foco', async () => {
    const { pagina, avisos } = await entorno.abrir('/', dentro());
    await pagina.getByRole('heading', { name: /Ana/ }).waitFor();
    await pagina.waitForFunction(() =>
      window.__llamadas.some((l) => l.clave === 'modo_tpv_estado'),
    );
    await pagina.evaluate(() => {
      window.__respuestas.modo_tpv_estado = { activo: true, disponible: false };
    });
    const origen = pagina.locator('header button').first();
    await origen.focus();
    const nombreDeOrigen = await enfocado(pagina);
    await pagina.keyboard.press('Control+Comma');
    const dialogo = pagina.getByRole('dialog', { name: ES.ajustes.titulo });
    await dialogo.waitFor();
    assert.equal(await dialogo.getAttribute('aria-modal'), 'true');
    assert.equal(await enfocado(pagina), ES.ajustes.cerrar);

    // Register mode is on although the device lost its unlock method: the switch still shows.
    const interruptor = dialogo.getByRole('switch');
    assert.equal(await interruptor.textContent(), ES.ajustes.modoTpv.activado);
    await interruptor.click();
    await dialogo.getByRole('alert').getByText(ES.ajustes.modoTpv.error).waitFor();
    assert.equal(await interruptor.getAttribute('aria-checked'), 'true');

    await pagina.getByRole('button', { name: ES.ajustes.cerrar }).focus();
    await pagina.keyboard.press('Shift+Tab');
    assert.equal(await enfocado(pagina), ES.ajustes.cuenta.eliminar);
    await pagina.keyboard.press('Tab');
    assert.equal(await enfocado(pagina), ES.ajustes.cerrar);
    await pagina.keyboard.press('Tab');
    assert.equal(await enfocado(pagina), ES.ajustes.tema.sistema);

    await pagina.waitForTimeout(400);
    await pagina.screenshot({ path: `${CAPTURAS}ajustes-claro.png` });
    await dialogo.getByRole('radio', { name: ES.ajustes.tema.oscuro }).click();
    await pagina.waitForFunction(() => document.documentElement.classList.contains('dark'));
    assert.equal(
      await dialogo
        .getByRole('radio', { name: ES.ajustes.tema.oscuro })
        .getAttribute('aria-checked'),
      'true',
    );
    await dialogo.getByRole('button', { name: ES.ajustes.modoTpv.verAyuda }).click();
    await pagina.screenshot({ path: `${CAPTURAS}ajustes-oscuro.png` });

    // Escape closes from anywhere, the focus goes back where it was.
    await pagina.evaluate(() => document.activeElement.blur());
    await pagina.keyboard.press('Escape');
    await dialogo.waitFor({ state: 'detached' });
    assert.equal(await enfocado(pagina), nombreDeOrigen);
    // Once at start (whether it is on, without asking for an authentication agent), once by
    // the settings screen, which shows the switch.
    assert.deepEqual(await llamadasDe(pagina, 'modo_tpv_estado'), [
      { conDisponibilidad: false },
      {},
    ]);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('un guardado que no llega al disco se avisa en la barra y el tema vuelve a lo guardado', async () => {
    const { pagina, avisos } = await entorno.abrir(
      '/',
      dentro({
        ajustes_guardar: {
          $rechazo: {
            kind: 'interno',
            message: 'error interno: No space left on device (os error 28)',
          },
        },
      }),
      { reloj: true },
    );
    await pagina.getByRole('heading', { name: /Ana/ }).waitFor();
    const dialogo = await abrirAjustesConElAtajo(pagina);
    // The notice in the bar goes away by itself on the page's clock: stopped, it stays until
    // the test has seen it. The save waits a moment after the change before it goes out.
    await detenerReloj(pagina);
    const oscuro = dialogo.getByRole('radio', { name: ES.ajustes.tema.oscuro });
    await oscuro.click();
    await pagina.clock.runFor(ESPERA_DE_GUARDADO_MS);
    await pagina.locator('header').getByRole('alert').getByText(ES.guardado.ajustes).waitFor();
    await pagina.waitForFunction(() => !document.documentElement.classList.contains('dark'));
    assert.equal(await oscuro.getAttribute('aria-checked'), 'false');
    assert.equal(
      await dialogo
        .getByRole('radio', { name: ES.ajustes.tema[AJUSTES.tema] })
        .getAttribute('aria-checked'),
      'true',
    );
    await pagina.keyboard.press('Escape');
    await dialogo.waitFor({ state: 'detached' });
    await pagina.screenshot({ path: `${CAPTURAS}ajustes-sin-guardar.png` });
    await pagina.clock.resume();
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('un último producto que no se pudo recordar se avisa en la barra, y una carpeta de solo lectura se nombra así', async () => {
    const { pagina, avisos } = await entorno.abrir('/', dentro(), { reloj: true });
    await pagina.getByRole('heading', { name: /Ana/ }).waitFor();
    await pagina.waitForFunction(() =>
      window.__llamadas.some(
        (l) => l.clave === 'plugin:event|listen' && l.argumentos.evento === 'guardado-fallido',
      ),
    );
    await detenerReloj(pagina);
    await pagina.evaluate(() =>
      window.__emitir('guardado-fallido', { que: 'ultimo-producto', soloLectura: false }),
    );
    await pagina
      .locator('header')
      .getByRole('alert')
      .getByText(ES.guardado.ultimoProducto)
      .waitFor();
    await pagina.evaluate(() =>
      window.__emitir('guardado-fallido', { que: 'ajustes', soloLectura: true }),
    );
    await pagina
      .locator('header')
      .getByRole('alert')
      .getByText(ES.guardado.ajustesSoloLectura)
      .waitFor();
    await pagina.screenshot({ path: `${CAPTURAS}ajustes-solo-lectura.png` });
    await pagina.clock.resume();
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('sin sesión solo tema, bandeja y zooms; el fondo cierra solo si la pulsación empieza en él', async () => {
    const { pagina } = await entorno.abrir(
      '/',
      respuestas({
        sesion_actual: null,
        ajustes_leer: { ...AJUSTES, zoomUi: 1.5 },
        ajustes_guardar: { ...AJUSTES, zoomUi: 1.5, cerrarEnBandeja: false },
        cerrar_producto: null,
      }),
    );
    await pagina.getByRole('heading', { name: ES.bienvenida.titulo }).waitFor();
    const dialogo = await abrirAjustesConElAtajo(pagina);
    assert.equal(await dialogo.getByRole('radiogroup').count(), 3);
    assert.equal(await dialogo.getByRole('switch').count(), 0);
    assert.equal(
      await dialogo.getByRole('button', { name: ES.ajustes.cuenta.eliminar }).count(),
      0,
    );
    // 1.5 is outside the interface list: nothing of it is marked; the automatic product zoom is.
    const marcados = await dialogo
      .locator('[role="radio"][aria-checked="true"]')
      .evaluateAll((l) => l.map((e) => e.firstChild.textContent));
    assert.deepEqual(marcados, [ES.ajustes.tema.claro, ES.ajustes.automatico]);
    await dialogo.getByRole('checkbox').uncheck();
    await pagina.waitForFunction(() =>
      window.__llamadas.some(
        (l) => l.clave === 'ajustes_guardar' && l.argumentos.ajustes.cerrarEnBandeja === false,
      ),
    );

    const caja = await dialogo.boundingBox();
    await pagina.mouse.move(caja.x + 20, caja.y + 20);
    await pagina.mouse.down();
    await pagina.mouse.move(5, 5);
    await pagina.mouse.up();
    assert.ok(await dialogo.isVisible());
    await pagina.mouse.click(5, 790);
    await dialogo.waitFor({ state: 'detached' });
    await pagina.close();
  });
});
