// The clipboard panel of the main window: capture, copy back and the shortcut.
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
/** The capture's pause between two reads of the clipboard. */
const PAUSA_DE_CAPTURA_MS = 1500;
const NO_DISPONIBLE = { $rechazo: { kind: 'interno', message: 'orden no disponible todavía' } };

describe('portapapeles', () => {
  for (const tema of ['claro', 'oscuro']) {
    it(`recoge lo copiado, Ctrl+Shift+V lo muestra y un fallo de escritura avisa (${tema})`, async () => {
      const { pagina, avisos } = await entorno.abrir(
        '/',
        respuestas({
          ajustes_leer: { ...AJUSTES, tema },
          sesion_actual: null,
          cerrar_producto: null,
          portapapeles_leer: 'Factura F-2024-117',
          portapapeles_escribir: NO_DISPONIBLE,
          enfocar_producto: null,
          mostrar_calculadora: NO_DISPONIBLE,
        }),
        { reloj: true },
      );
      const lecturas = () =>
        pagina.evaluate(
          () => window.__llamadas.filter((l) => l.clave === 'portapapeles_leer').length,
        );
      await pagina.waitForFunction(() =>
        window.__llamadas.some((l) => l.clave === 'portapapeles_leer'),
      );
      const antes = await lecturas();
      await pagina.evaluate(() => {
        window.__respuestas.portapapeles_leer =
          'Calle Mayor 12, 28013 Madrid. Entrega de lunes a viernes de 9:00 a 14:00, llamar antes al timbre del segundo piso.';
      });
      await pagina.waitForFunction(
        (n) => window.__llamadas.filter((l) => l.clave === 'portapapeles_leer').length > n,
        antes,
      );
      await pagina.keyboard.press('Control+Shift+V');
      const panel = pagina.getByRole('complementary', { name: ES.portapapeles.titulo });
      const tarjetas = panel.getByRole('listitem');
      await tarjetas.nth(1).waitFor();
      await tarjetas.nth(1).getByRole('button', { name: ES.portapapeles.fijar }).click();
      assert.ok(await tarjetas.first().getByText('Factura F-2024-117').isVisible());

      // With capture off nothing new is read, so the failure stays on screen; copying still works.
      await panel.getByRole('checkbox', { name: ES.portapapeles.automatico }).uncheck();
      // The copy's mark goes away on the page's clock: stopped, it stays until the test has seen it.
      await detenerReloj(pagina);
      const leidas = await lecturas();
      await tarjetas.nth(1).getByTitle(ES.portapapeles.copiarYVolver).click();
      await panel.getByRole('status').getByText(ES.portapapeles.error).waitFor();
      assert.equal((await llamadasDe(pagina, 'enfocar_producto')).length, 0);

      await pagina.evaluate(() => (window.__respuestas.portapapeles_escribir = null));
      await tarjetas.first().getByRole('button', { name: ES.portapapeles.copiar }).click();
      await tarjetas.first().getByText(ES.portapapeles.copiado).waitFor();
      await pagina.waitForFunction(() =>
        window.__llamadas.some((l) => l.clave === 'enfocar_producto'),
      );
      assert.deepEqual((await llamadasDe(pagina, 'portapapeles_escribir')).at(-1), {
        texto: 'Factura F-2024-117',
      });
      await pagina.screenshot({ path: `${CAPTURAS}portapapeles-${tema}.png` });
      await pagina.clock.runFor(3 * PAUSA_DE_CAPTURA_MS);
      assert.equal(await lecturas(), leidas);
      await pagina.clock.resume();

      // The calculator button asks the native side; its failure changes nothing here.
      await panel.getByRole('button', { name: ES.calculadora.abrir }).click();
      assert.deepEqual(await llamadasDe(pagina, 'mostrar_calculadora'), [
        { titulo: ES.calculadora.titulo },
      ]);
      await pagina.keyboard.press('Control+Shift+V');
      assert.equal(await tarjetas.count(), 0);
      assert.deepEqual(avisos, []);
      await pagina.close();
    });
  }
});
