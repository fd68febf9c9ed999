// The still first screens that the build writes into the entry page depend on the page's
// sources alone: nothing of the machine that builds them (its Node's `navigator`, its time zone,
// its locale) reaches them, and none shows the offline badge.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const INTERFAZ = fileURLToPath(new URL('../../', import.meta.url));
const TRADUCCIONES = fileURLToPath(new URL('../../../src/contexto/traducciones/', import.meta.url));
// The offline badge carries its help text as its title (a language without one shows Spanish's).
const AYUDAS_SIN_CONEXION = ['es', 'en', 'ca']
  .map((idioma) => JSON.parse(readFileSync(`${TRADUCCIONES}${idioma}.json`, 'utf8')))
  .map((tabla) => tabla.red?.sinConexionAyuda)
  .filter(Boolean);

/** The still screens of an entry page, by template id. */
function primerasPantallas(html) {
  const pantallas = new Map(
    [...html.matchAll(/<template id="(primera-[^"]+)"[^>]*>([\s\S]*?)<\/template>/g)].map((m) => [
      m[1],
      m[0],
    ]),
  );
  assert.equal(pantallas.size, 6, 'bienvenida y panel en tres idiomas');
  return pantallas;
}

/** Both texts around where they first differ. */
function primeraDiferencia(a, b) {
  let i = 0;
  while (i < a.length && a[i] === b[i]) i++;
  return `«…${a.slice(Math.max(0, i - 60), i + 60)}…» frente a «…${b.slice(Math.max(0, i - 60), i + 60)}…»`;
}

// Another machine: far from UTC (on another date most hours of the day), in another language.
const OTRA_MAQUINA = {
  TZ: 'Pacific/Kiritimati',
  LANG: 'ja_JP.UTF-8',
  LC_ALL: 'ja_JP.UTF-8',
  LANGUAGE: 'ja',
};

let salida;
let desdeOtraMaquina;
before(async () => {
  salida = mkdtempSync(join(tmpdir(), 'quenlora-primeras-'));
  // The same Node that runs this test (the project's own), building as `npm run build` does.
  await promisify(execFile)(
    process.execPath,
    [
      'node_modules/vite/bin/vite.js',
      'build',
      '--outDir',
      salida,
      '--emptyOutDir',
      '--logLevel',
      'error',
    ],
    { cwd: INTERFAZ, env: { ...process.env, ...OTRA_MAQUINA }, maxBuffer: 1 << 24 },
  );
  desdeOtraMaquina = primerasPantallas(readFileSync(join(salida, 'index.html'), 'utf8'));
});
after(() => rmSync(salida, { recursive: true, force: true }));

describe('primeras pantallas quietas', () => {
  it('no llevan el aviso de sin conexión', () => {
    const dist = primerasPantallas(readFileSync(join(INTERFAZ, 'dist/index.html'), 'utf8'));
    for (const pantallas of [dist, desdeOtraMaquina]) {
      for (const [id, html] of pantallas) {
        assert.doesNotMatch(html, /lucide-wifi-off/, id);
        for (const texto of AYUDAS_SIN_CONEXION) {
          assert.ok(!html.includes(texto), `${id}: «${texto}»`);
        }
      }
    }
  });

  it('son las mismas con otra zona horaria y otro idioma en la máquina', () => {
    const dist = primerasPantallas(readFileSync(join(INTERFAZ, 'dist/index.html'), 'utf8'));
    for (const [id, html] of dist) {
      const otra = desdeOtraMaquina.get(id);
      assert.ok(otra === html, `${id} difiere: ${primeraDiferencia(html, otra)}`);
    }
  });
});
