// The calculator window's page under the program's policy: arithmetic, copy and the stored tape.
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
  violaciones,
} from './entorno.mjs';

const entorno = prepararNavegador();

// What the grants of the window "calculadora" admit.
const CONCEDIDAS = new Set([
  'ajustes_leer',
  'enfocar_producto',
  'portapapeles_escribir',
  'window_backdrop_kind',
  'window_set_backdrop',
  'plugin:window|set_theme',
  'plugin:window|hide',
  'plugin:event|listen',
  'plugin:event|unlisten',
  'plugin:app|version',
]);
const NO_DISPONIBLE = { $rechazo: { kind: 'interno', message: 'orden no disponible todavía' } };

function tabla(tema, cambios = {}) {
  const { sesion_actual: _sinSesion, ...resto } = respuestas({
    ajustes_leer: { ...AJUSTES, tema },
  });
  return {
    ...resto,
    portapapeles_escribir: NO_DISPONIBLE,
    enfocar_producto: NO_DISPONIBLE,
    'plugin:window|hide': null,
    ...cambios,
  };
}

describe('calculadora', () => {
  for (const tema of ['claro', 'oscuro']) {
    it(`2+3*4 da 14, la copia sin orden nativa avisa y la cinta sigue tras recargar (${tema})`, async () => {
      const { pagina, avisos } = await entorno.abrir(
        '/index.html?utilidad=calculadora',
        tabla(tema),
        { reloj: true },
      );
      await pagina.setViewportSize({ width: 380, height: 540 });
      // The pages of one file share their storage: start from an empty tape, once this page
      // has written the tape it loaded.
      const valor = pagina.locator('[data-valor]');
      await valor.waitFor();
      await pagina.evaluate(() => localStorage.clear());
      await pagina.reload();
      await valor.waitFor();
      await pagina.keyboard.type('2+3*4');
      await pagina.keyboard.press('Enter');
      assert.equal(await valor.textContent(), '14');
      assert.ok(await pagina.getByTitle('2+3*4', { exact: true }).isVisible());

      const estado = pagina.getByRole('status');
      const copiar = pagina.getByRole('button', { name: ES.calculadora.copiar });
      await copiar.click();
      await estado.getByText(ES.calculadora.error).waitFor();
      await pagina.screenshot({ path: `${CAPTURAS}calculadora-${tema}.png` });

      await pagina.evaluate(() => {
        window.__respuestas.portapapeles_escribir = null;
        window.__respuestas.enfocar_producto = null;
      });
      await pagina.keyboard.press('Escape');
      assert.equal(await valor.textContent(), '0');
      await pagina.getByRole('button', { name: '7' }).click();
      await pagina.getByRole('button', { name: '.' }).click();
      await pagina.getByRole('button', { name: '5' }).click();
      // "Copiado" goes away on the page's clock: stopped, it stays until the test has seen it.
      await detenerReloj(pagina);
      await copiar.click();
      await estado.getByText(ES.calculadora.copiado).waitFor();
      assert.deepEqual((await llamadasDe(pagina, 'portapapeles_escribir')).at(-1), {
        texto: '7,5',
      });
      // The refused write never asked for the focus; the good one did.
      await pagina.waitForFunction(() =>
        window.__llamadas.some((l) => l.clave === 'enfocar_producto'),
      );
      assert.equal((await llamadasDe(pagina, 'enfocar_producto')).length, 1);
      await pagina.clock.resume();

      await pagina.getByRole('button', { name: ES.calculadora.empresa }).click();
      await pagina.getByRole('combobox', { name: ES.calculadora.tipo }).selectOption('margen');
      await pagina.getByRole('textbox', { name: ES.calculadora.valor, exact: true }).fill('100');
      await pagina.getByRole('textbox', { name: ES.calculadora.porcentaje }).fill('20');
      await pagina.getByRole('textbox', { name: ES.calculadora.porcentaje }).press('Enter');
      assert.equal(await valor.textContent(), '125');
      await pagina.screenshot({ path: `${CAPTURAS}calculadora-empresa-${tema}.png` });

      await pagina.reload();
      await pagina.getByRole('button', { name: ES.calculadora.cinta }).click();
      const detalles = await pagina
        .locator('li span[title]')
        .evaluateAll((l) => l.map((e) => e.textContent));
      assert.deepEqual(detalles, [`${ES.calculadora.operaciones.margen} · 100 / 20`, '2+3*4']);
      assert.ok(await pagina.locator('li').nth(1).getByText('14', { exact: true }).isVisible());
      await pagina.screenshot({ path: `${CAPTURAS}calculadora-cinta-${tema}.png` });

      await pagina.getByRole('button', { name: ES.ajustes.cerrar }).click();
      await pagina.waitForFunction(() =>
        window.__llamadas.some((l) => l.clave === 'plugin:window|hide'),
      );
      const fuera = (await llamadas(pagina)).map((l) => l.clave).filter((c) => !CONCEDIDAS.has(c));
      assert.deepEqual(fuera, []);
      assert.deepEqual(await violaciones(pagina), []);
      assert.deepEqual(avisos, []);
      await pagina.close();
    });
  }

  it('una tecla pulsada en cuanto se ven las teclas cuenta', async () => {
    const { pagina, avisos } = await entorno.abrir(
      '/index.html?utilidad=calculadora',
      tabla('claro'),
      {
        // The key comes in the same turn as the keys first shown, before any other task of
        // the page: as a person's key does when the window opens in front with the keyboard.
        antes: (p) =>
          p.addInitScript(() => {
            const observador = new MutationObserver(() => {
              if (!document.querySelector('[data-valor]')) return;
              observador.disconnect();
              document.body.dispatchEvent(
                new KeyboardEvent('keydown', { key: '2', bubbles: true, cancelable: true }),
              );
            });
            observador.observe(document, { childList: true, subtree: true });
          }),
      },
    );
    const valor = pagina.locator('[data-valor]');
    await valor.waitFor();
    await pagina.keyboard.press('3');
    await pagina.waitForFunction(() =>
      document.querySelector('[data-valor]').textContent.endsWith('3'),
    );
    assert.equal(await valor.textContent(), '23');
    assert.deepEqual(avisos, []);
    await pagina.close();
  });
});
