// The download notice of the top bar, fed by the native event.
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
const NO_DISPONIBLE = { $rechazo: { kind: 'interno', message: 'orden no disponible todavía' } };

describe('aviso de descarga', () => {
  for (const tema of ['claro', 'oscuro']) {
    it(`muestra la descarga hecha con su carpeta y la bloqueada sin ella (${tema})`, async () => {
      const { pagina, avisos } = await entorno.abrir(
        '/',
        respuestas({
          ajustes_leer: { ...AJUSTES, tema },
          sesion_actual: null,
          cerrar_producto: null,
          mostrar_descarga: NO_DISPONIBLE,
        }),
        { reloj: true },
      );
      await pagina.waitForFunction(() =>
        window.__llamadas.some(
          (l) => l.clave === 'plugin:event|listen' && l.argumentos.evento === 'descarga-terminada',
        ),
      );
      // The notice goes away by itself on the page's clock: stopped, it stays until closed.
      await detenerReloj(pagina);
      const aviso = pagina.locator('header').getByRole('status');
      const nombre = 'presupuesto-reforma-cocina-calle-mayor-12-definitivo.pdf';
      await pagina.evaluate(
        (n) => window.__emitir('descarga-terminada', { nombre: n, ok: true, bloqueada: false }),
        nombre,
      );
      const texto = ES.descargas.hecha.replace('{{nombre}}', nombre);
      await aviso.getByTitle(texto).waitFor();
      await aviso.getByRole('button', { name: ES.descargas.mostrar }).click();
      assert.deepEqual(await llamadasDe(pagina, 'mostrar_descarga'), [{}]);
      await pagina.waitForTimeout(300);
      await pagina.screenshot({
        path: `${CAPTURAS}descarga-${tema}.png`,
        clip: { x: 0, y: 0, width: 1280, height: 120 },
      });

      await pagina.evaluate(() =>
        window.__emitir('descarga-terminada', { nombre: 'setup.exe', ok: false, bloqueada: true }),
      );
      await aviso.getByText(ES.descargas.bloqueada.replace('{{nombre}}', 'setup.exe')).waitFor();
      assert.equal(await aviso.getByRole('button', { name: ES.descargas.mostrar }).count(), 0);
      await pagina.waitForTimeout(300);
      await pagina.screenshot({
        path: `${CAPTURAS}descarga-bloqueada-${tema}.png`,
        clip: { x: 0, y: 0, width: 1280, height: 120 },
      });
      await aviso.getByRole('button', { name: ES.ajustes.cerrar }).click();
      await aviso.waitFor({ state: 'detached' });
      await pagina.clock.resume();
      assert.deepEqual(avisos, []);
      await pagina.close();
    });
  }
});
