// Vite loads the build's configuration without a warning, both as it does today (bundling the
// configuration first) and as Node alone would load it: a warning printed on every build and
// every Vitest run reads to a newcomer as something to fix, and hides a new one.
import assert from 'node:assert/strict';
import { it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { createLogger, loadConfigFromFile } from 'vite';

const INTERFAZ = fileURLToPath(new URL('../../', import.meta.url));

it('la configuración se carga sin avisos, también sin empaquetarla', async () => {
  // The variable that silences the check would make this test pass whatever the file holds.
  delete process.env.VITE_CONFIG_NATIVE_IGNORE_WARNING;
  for (const cargador of ['bundle', 'native']) {
    const avisos = [];
    const registro = createLogger('warn');
    registro.warn = (mensaje) => avisos.push(mensaje);
    registro.warnOnce = (mensaje) => avisos.push(mensaje);
    registro.error = (mensaje) => avisos.push(mensaje);
    const cargada = await loadConfigFromFile(
      { command: 'build', mode: 'production' },
      undefined,
      INTERFAZ,
      'warn',
      registro,
      cargador,
    );
    assert.ok(cargada?.config.plugins?.length, cargador);
    assert.deepEqual(avisos, [], cargador);
  }
});
