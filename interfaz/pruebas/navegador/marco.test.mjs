// The built interface in Debian's Chromium, served with the program's content-security policy.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, it } from 'node:test';
import {
  AJUSTES,
  CAPTURAS,
  DIST,
  ES,
  llamadas,
  prepararNavegador,
  respuestas,
  violaciones,
} from './entorno.mjs';

const entorno = prepararNavegador();
const abrir = (...argumentos) => entorno.abrir(...argumentos);
const fondoDe = (localizador) => localizador.evaluate((e) => getComputedStyle(e).backgroundColor);

describe('marco de la ventana principal', () => {
  it('en claro: barra superior de 44 px con el logo claro, sin violar la política', async () => {
    const { pagina, avisos } = await abrir('/');
    const barra = pagina.locator('header');
    await barra.waitFor();
    await pagina.locator('[role="status"]').waitFor();
    await pagina.evaluate(() => document.fonts.ready);

    const raiz = await pagina.evaluate(() => ({
      clases: document.documentElement.className,
      idioma: document.documentElement.lang,
    }));
    assert.match(raiz.clases, /\bdesktop\b/);
    assert.match(raiz.clases, /\blight\b/);
    assert.equal(raiz.idioma, 'es');
    assert.equal((await barra.boundingBox()).height, 44);
    assert.equal(await fondoDe(barra), 'rgb(243, 243, 244)');
    assert.equal(await fondoDe(pagina.locator('body')), 'rgb(250, 250, 250)');
    assert.ok(await pagina.locator('img[src="/marca/logo-quenlora.png"]').isVisible());
    assert.ok(!(await pagina.locator('img[src="/marca/logo-quenlora-white.png"]').isVisible()));
    const busqueda = pagina.getByRole('button', { name: ES.nav.search });
    assert.ok(await busqueda.isVisible());
    assert.ok(await busqueda.getByText(ES.topbar.searchHint).isVisible());
    assert.ok(await busqueda.getByText('Ctrl K').isVisible());
    assert.ok(await pagina.evaluate(() => document.fonts.check('14px "Geist Variable"')));

    const primeras = await llamadas(pagina);
    assert.equal(primeras[0].clave, 'ajustes_leer');
    assert.deepEqual(
      primeras.filter((l) => l.clave === 'window_set_backdrop').map((l) => l.argumentos),
      [{ enabled: false, dark: false }],
    );
    await pagina.screenshot({ path: CAPTURAS + 'marco-claro.png' });
    assert.deepEqual(await violaciones(pagina), []);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('en oscuro: raíz "dark", logo blanco, tema de la ventana oscuro', async () => {
    const { pagina, avisos } = await abrir(
      '/',
      respuestas({ ajustes_leer: { ...AJUSTES, tema: 'oscuro' } }),
    );
    await pagina.locator('html.dark header').waitFor();
    await pagina.locator('img[src="/marca/logo-quenlora-white.png"]').waitFor();
    await pagina.evaluate(() => document.fonts.ready);
    assert.equal(await fondoDe(pagina.locator('header')), 'rgb(23, 24, 27)');
    assert.equal(await fondoDe(pagina.locator('body')), 'rgb(18, 18, 20)');
    const temas = (await llamadas(pagina)).filter((l) => l.clave === 'plugin:window|set_theme');
    assert.deepEqual(temas.at(-1).argumentos, { tema: 'dark' });
    await pagina.screenshot({ path: CAPTURAS + 'marco-oscuro.png' });
    assert.deepEqual(await violaciones(pagina), []);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('por debajo de 640 px la marca es el icono y no hay pista de teclado', async () => {
    const { pagina } = await abrir('/', respuestas(), { ancho: 600 });
    await pagina.locator('header').waitFor();
    assert.ok(await pagina.locator('img[src="/marca/favicon-32.png"]').isVisible());
    assert.ok(!(await pagina.locator('img[src="/marca/logo-quenlora.png"]').isVisible()));
    assert.ok(!(await pagina.getByText('Ctrl K').isVisible()));
    await pagina.screenshot({ path: CAPTURAS + 'marco-estrecho.png' });
    await pagina.close();
  });

  it('sin conexión la barra muestra el aviso de red', async () => {
    const { pagina } = await abrir('/');
    await pagina.locator('header').waitFor();
    await entorno.navegador.contexto.setOffline(true);
    try {
      const aviso = pagina.locator('header').getByText(ES.red.sinConexion);
      await aviso.waitFor();
      await pagina.waitForFunction(() =>
        [...document.querySelectorAll('header *')].every(
          (e) => getComputedStyle(e).opacity === '1',
        ),
      );
      await pagina.screenshot({ path: CAPTURAS + 'marco-sin-conexion.png' });
    } finally {
      await entorno.navegador.contexto.setOffline(false);
    }
    await pagina.locator('header').getByText(ES.red.sinConexion).waitFor({ state: 'detached' });
    await pagina.close();
  });

  it('una ruta desconocida deja la barra sobre un área principal vacía', async () => {
    const { pagina } = await abrir('/#/no/existe');
    await pagina.locator('header').waitFor();
    assert.equal(await pagina.locator('main').evaluate((e) => e.childElementCount), 0);
    await pagina.close();
  });

  it('la página entera no se desplaza aunque algo que se sale se lleve a la vista', async () => {
    // Bringing an element into view (a click, keyboard focus) scrolls every ancestor that can
    // scroll, hidden overflow included; the layout would then stay shifted under the views.
    const { pagina } = await abrir('/');
    await pagina.locator('header').waitFor();
    const desplazados = await pagina.evaluate(() => {
      const fuera = document.createElement('button');
      fuera.style.cssText =
        'position:absolute;left:calc(100vw + 40px);top:calc(100vh + 40px);width:20px;height:20px';
      document.querySelector('main').append(fuera);
      fuera.scrollIntoView();
      fuera.focus();
      const raiz = document.getElementById('root');
      return [document.documentElement, document.body, raiz].map((e) => [
        e.scrollLeft,
        e.scrollTop,
      ]);
    });
    assert.deepEqual(desplazados, [
      [0, 0],
      [0, 0],
      [0, 0],
    ]);
    assert.equal((await pagina.locator('header').boundingBox()).x, 0);
    await pagina.close();
  });
});

describe('página de la calculadora', () => {
  it('con utilidad=calculadora no se carga la aplicación principal', async () => {
    const { pagina, pedidos } = await abrir('/index.html?utilidad=calculadora');
    await pagina.getByRole('group', { name: ES.calculadora.tipo }).waitFor();
    assert.equal(await pagina.locator('main').count(), 0);
    assert.ok(!pedidos.some((p) => /\/App-[^/]+\.js$/.test(p)));
    assert.equal((await llamadas(pagina))[0].clave, 'ajustes_leer');
    await pagina.close();
  });
});

describe('política de seguridad', () => {
  it('la página de entrada no lleva ningún guion en línea', () => {
    const entrada = readFileSync(DIST + 'index.html', 'utf8');
    const guiones = [...entrada.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/gi)];
    assert.ok(guiones.length > 0);
    for (const [, atributos, cuerpo] of guiones) {
      assert.match(atributos, /\bsrc="\/assets\/[^"]+\.js"/);
      assert.equal(cuerpo.trim(), '');
    }
  });

  it('eval y los guiones en línea quedan bloqueados', async () => {
    const { pagina } = await abrir('/');
    await pagina.locator('header').waitFor();
    // The probe runs in a task of the page's own, after the test's evaluation has ended: code
    // that the test tool evaluates directly is exempt from the page's policy.
    const resultado = await pagina.evaluate(
      () =>
        new Promise((listo) =>
          setTimeout(() => {
            let evaluado;
            try {
              evaluado = eval('"ejecutado"');
            } catch (error) {
              evaluado = error.name;
            }
            const guion = document.createElement('script');
            guion.textContent = 'window.__enLinea = true;';
            document.body.appendChild(guion);
            listo({ evaluado, enLinea: window.__enLinea === true });
          }, 0),
        ),
    );
    assert.deepEqual(resultado, { evaluado: 'EvalError', enLinea: false });
    await pagina.waitForFunction(() => window.__violaciones.length >= 2);
    const directivas = (await violaciones(pagina)).map((v) => `${v.directiva} ${v.bloqueado}`);
    assert.ok(directivas.includes('script-src eval'), directivas.join(', '));
    assert.ok(directivas.includes('script-src-elem inline'), directivas.join(', '));
    await pagina.close();
  });
});
