// The update button of the top bar through the watcher's phases, on the page's own clock.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { AJUSTES, CAPTURAS, ES, llamadasDe, prepararNavegador, respuestas } from './entorno.mjs';

const entorno = prepararNavegador();
const OFERTA = {
  id: 1,
  version: '47.2.0',
  versionActual: '47.0.0',
  fecha: null,
  notas: null,
  manifiesto: { version: '47.2.0' },
};
const BARRA = { x: 0, y: 0, width: 1280, height: 120 };

describe('botón de actualización', () => {
  for (const tema of ['claro', 'oscuro']) {
    it(`descarga, queda lista, instala y reinicia; un fallo muestra su motivo (${tema})`, async () => {
      const { pagina, avisos } = await entorno.abrir(
        '/',
        respuestas({
          ajustes_leer: { ...AJUSTES, tema },
          sesion_actual: null,
          'plugin:updater|check': OFERTA,
          'plugin:app|version': '47.0.0',
          'plugin:updater|download': { $pendiente: true },
          'plugin:updater|install': { $pendiente: true },
          'plugin:process|restart': null,
          anotar_registro: null,
        }),
        { reloj: true },
      );
      const barra = pagina.locator('header');
      await barra.waitFor();
      const boton = barra.locator('button[data-fase]');
      // The installed clock still flows with real time; the 5 seconds are checked on fake
      // timers in the unit tests, here they are only run past.
      await pagina.clock.runFor(5000);

      const descargando = ES.actualizacion.descargando.replace('{{version}}', '47.2.0');
      await boton.getByText(descargando).waitFor();
      assert.ok(await boton.isDisabled());
      await pagina.screenshot({
        path: `${CAPTURAS}actualizacion-descargando-${tema}.png`,
        clip: BARRA,
      });

      await pagina.evaluate(() => window.__soltar('plugin:updater|download', null));
      const lista = ES.actualizacion.lista.replace('{{version}}', '47.2.0');
      await boton.getByText(lista).waitFor();
      assert.ok(await boton.isEnabled());
      await pagina.waitForTimeout(200);
      await pagina.screenshot({ path: `${CAPTURAS}actualizacion-lista-${tema}.png`, clip: BARRA });

      await boton.click();
      await boton.getByText(ES.actualizacion.reiniciar).waitFor();
      assert.deepEqual(await llamadasDe(pagina, 'plugin:updater|install'), [{ id: 1 }]);
      await pagina.evaluate(() =>
        window.__soltar('plugin:updater|install', {
          $rechazo: 'new folder: Permission denied (os error 13)',
        }),
      );
      const fallo = ES.actualizacion.fallo.replace('{{motivo}}', ES.actualizacion.motivo.permisos);
      await boton.getByText(fallo).waitFor();
      assert.equal(await boton.getAttribute('title'), ES.actualizacion.falloAyuda);
      await pagina.waitForTimeout(200);
      await pagina.screenshot({ path: `${CAPTURAS}actualizacion-fallo-${tema}.png`, clip: BARRA });
      assert.deepEqual(await llamadasDe(pagina, 'anotar_registro'), [
        {
          origen: 'actualizacion',
          texto: 'no se pudo instalar la 47.2.0: new folder: Permission denied (os error 13)',
        },
      ]);

      // The shell released the package of the failed install: pressed again, it downloads
      // again, installs, then restarts.
      await pagina.evaluate(() => {
        window.__respuestas['plugin:updater|download'] = null;
        window.__respuestas['plugin:updater|install'] = null;
      });
      await boton.click();
      await pagina.waitForFunction(() =>
        window.__llamadas.some((l) => l.clave === 'plugin:process|restart'),
      );
      assert.equal((await llamadasDe(pagina, 'plugin:updater|download')).length, 2);
      assert.equal(avisos.filter((a) => !a.includes('[actualizacion]')).length, 0);
      await pagina.close();
    });
  }
});
