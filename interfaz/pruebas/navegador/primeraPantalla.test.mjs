// The first screen in Chromium: it never waits for code loaded on demand (the animation
// features, the page's own chunk), and a signed-in start never shows the welcome screen.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { CAPTURAS, ES, llamadasDe, prepararNavegador, respuestas } from './entorno.mjs';

const entorno = prepararNavegador();

const ANA = { email: 'ana.ruiz@quenlora.example', nombre: 'Ana Ruiz' };
const CRM = {
  clave: 'crm',
  nombre: 'CRM',
  url: 'https://crm.quenlora.example',
  icono: null,
  servicio: 'crm',
};
const SALUDO = new RegExp(
  `^(${Object.values(ES.panel.saludo)
    .map((s) => s.replace('{{nombre}}', 'Ana'))
    .join('|')})$`,
);

const comunes = {
  aviso_de_sesion: null,
  cerrar_producto: null,
  catalogo_publico: [],
  soluciones_publicas: [],
  login_quenlora: { $pendiente: true },
  enlace_pendiente: null,
  modo_tpv_estado: { activo: false, disponible: false },
  abrir_producto: { $pendiente: true },
};
const fuera = (cambios = {}) => respuestas({ ...comunes, sesion_actual: null, ...cambios });
const dentro = (cambios = {}) =>
  respuestas({ ...comunes, sesion_actual: ANA, productos_de_la_persona: [CRM], ...cambios });

/** Holds back (never answers) or fails every request of one script chunk of the build. */
function retener(nombre, modo) {
  return (pagina) =>
    pagina.route(new RegExp(`/assets/${nombre}-[^/]*\\.js$`), (ruta) =>
      modo === 'fallido' ? ruta.abort() : undefined,
    );
}

/**
 * What the person sees of an element: its opacity times its ancestors', and whether a press at
 * its middle lands on it.
 */
const alaVista = (localizador) =>
  localizador.evaluate((e) => {
    let opacidad = 1;
    for (let n = e; n; n = n.parentElement) opacidad *= Number(getComputedStyle(n).opacity);
    const caja = e.getBoundingClientRect();
    const encima = document.elementFromPoint(caja.x + caja.width / 2, caja.y + caja.height / 2);
    return { opacidad, alcanzable: encima !== null && (encima === e || e.contains(encima)) };
  });

async function enteroYAlcanzable(localizador, que) {
  await localizador.scrollIntoViewIfNeeded();
  assert.deepEqual(await alaVista(localizador), { opacidad: 1, alcanzable: true }, que);
}

/** The entrance animations last under a second. */
const quieta = (pagina) =>
  pagina.evaluate(() => document.fonts.ready).then(() => pagina.waitForTimeout(1200));

describe('sin el código de las animaciones', () => {
  for (const modo of ['retenido', 'fallido']) {
    it(`la bienvenida se ve entera y su botón entra (${modo})`, async () => {
      const { pagina } = await entorno.abrir('/', fuera(), {
        antes: retener('funcionesMotion', modo),
      });
      const titulo = pagina.getByRole('heading', { name: ES.bienvenida.titulo });
      await titulo.waitFor();
      await quieta(pagina);
      const main = pagina.locator('main');
      await enteroYAlcanzable(main.getByRole('img', { name: 'Quenlora' }).first(), 'logo');
      await enteroYAlcanzable(titulo, 'título');
      await enteroYAlcanzable(main.getByText(ES.bienvenida.subtitulo), 'subtítulo');
      const entrar = main.getByRole('button', { name: ES.home.signIn });
      await enteroYAlcanzable(entrar, 'botón de entrar');
      // The showcase's card opens without its animation.
      await main.getByRole('button', { name: ES.producto.nombre.fichaje }).click();
      await enteroYAlcanzable(main.getByText(ES.escaparate.lineas.fichaje), 'ficha del servicio');
      await pagina.screenshot({ path: `${CAPTURAS}primera-sin-animaciones-${modo}.png` });
      await entrar.click();
      await pagina.waitForFunction(() =>
        window.__llamadas.some((l) => l.clave === 'login_quenlora'),
      );
      await pagina.close();
    });

    it(`el panel de inicio se ve entero y sus productos se abren (${modo})`, async () => {
      const { pagina } = await entorno.abrir('/', dentro(), {
        antes: retener('funcionesMotion', modo),
      });
      const main = pagina.locator('main');
      await main.getByRole('heading', { name: SALUDO }).waitFor();
      const tarjeta = main.getByRole('button', { name: /^CRM/ });
      await tarjeta.waitFor();
      await quieta(pagina);
      await enteroYAlcanzable(main.getByRole('heading', { name: SALUDO }), 'saludo');
      await enteroYAlcanzable(tarjeta, 'tarjeta del producto');
      await enteroYAlcanzable(main.getByText(ES.panel.atajos.buscar), 'pie de atajos');
      await tarjeta.click();
      await pagina.waitForFunction(() => window.location.hash === '#/p/crm');
      await pagina.close();
    });
  }
});

describe('primera pantalla escrita al construir', () => {
  it('la bienvenida se pinta sin el código de la página, y una pulsación en ella llega', async () => {
    let soltarApp;
    const app = new Promise((resolver) => {
      soltarApp = resolver;
    });
    const { pagina, avisos } = await entorno.abrir('/', fuera(), {
      antes: (p) => p.route(/\/assets\/App-[^/]*\.js$/, (ruta) => app.then(() => ruta.continue())),
    });
    const main = pagina.locator('main');
    await main.getByRole('heading', { name: ES.bienvenida.titulo }).waitFor();
    assert.equal(await pagina.locator('[data-primera="bienvenida"]').count(), 1);
    await quieta(pagina);
    await enteroYAlcanzable(main.getByRole('button', { name: ES.home.signIn }), 'botón de entrar');
    await pagina.screenshot({ path: `${CAPTURAS}primera-bienvenida-escrita.png` });
    // Pressed before the page's code has come: the live screen's button gets the press.
    await main.getByRole('button', { name: ES.home.signIn }).click();
    assert.deepEqual(await llamadasDe(pagina, 'login_quenlora'), []);

    soltarApp();
    await pagina.locator('[data-primera]').waitFor({ state: 'detached' });
    await pagina.waitForFunction(() => window.__llamadas.some((l) => l.clave === 'login_quenlora'));
    await main.getByRole('button', { name: ES.login.esperando }).waitFor();
    assert.equal(await pagina.getByRole('heading', { name: ES.bienvenida.titulo }).count(), 1);
    assert.deepEqual(avisos, []);
    await pagina.close();
  });

  it('el marco del panel se pinta sin el código de la página, con la fecha y el saludo de la persona', async () => {
    let soltarApp;
    const app = new Promise((resolver) => {
      soltarApp = resolver;
    });
    const { pagina, avisos } = await entorno.abrir('/', dentro(), {
      antes: (p) => p.route(/\/assets\/App-[^/]*\.js$/, (ruta) => app.then(() => ruta.continue())),
    });
    const main = pagina.locator('main');
    const saludo = main.getByRole('heading', { name: SALUDO });
    await saludo.waitFor();
    assert.equal(await pagina.locator('[data-primera="panel"]').count(), 1);
    const fecha = await main.locator('[data-relleno="fecha"]').textContent();
    assert.ok(
      await main.getByRole('status').filter({ hasText: ES.home.cargandoProductos }).isVisible(),
    );
    await quieta(pagina);
    await pagina.screenshot({ path: `${CAPTURAS}primera-panel-escrito.png` });

    soltarApp();
    await pagina.locator('[data-primera]').waitFor({ state: 'detached' });
    await main.getByRole('button', { name: /^CRM/ }).waitFor();
    assert.equal(await main.locator('[data-relleno="fecha"]').textContent(), fecha);
    assert.ok(await saludo.isVisible());
    assert.deepEqual(avisos, []);
    await pagina.close();
  });
});

/**
 * Records, from before the page's first script, every welcome screen that enters the document
 * (a still picture or a live one), and what each animation frame shows in the main area.
 */
function vigilarBienvenida(titulo) {
  window.__bienvenidas = 0;
  window.__cuadros = [];
  const esBienvenida = (n) =>
    n.nodeType === 1 &&
    (n.matches('[data-primera="bienvenida"]') ||
      [...n.querySelectorAll('h1')].some((h) => h.textContent === titulo) ||
      (n.tagName === 'H1' && n.textContent === titulo));
  new MutationObserver((cambios) => {
    for (const cambio of cambios)
      for (const n of cambio.addedNodes) if (esBienvenida(n)) window.__bienvenidas += 1;
  }).observe(document, { childList: true, subtree: true });
  const cuadro = () => {
    const h1 = document.querySelector('main h1');
    window.__cuadros.push(
      h1 ? h1.textContent : document.querySelector('main [role="status"]') ? 'cargando' : '',
    );
    requestAnimationFrame(cuadro);
  };
  requestAnimationFrame(cuadro);
}

describe('quien ya ha entrado', () => {
  const casos = [
    ['la sesión contesta enseguida', dentro()],
    ['la sesión tarda', dentro({ sesion_actual: { $pendiente: true } })],
  ];
  for (const [nombre, tabla] of casos) {
    it(`no ve ni un cuadro de la bienvenida: ${nombre}`, async () => {
      const { pagina, avisos } = await entorno.abrir('/', tabla, {
        antes: (p) => p.addInitScript(vigilarBienvenida, ES.bienvenida.titulo),
      });
      if (tabla.sesion_actual.$pendiente) {
        await pagina.waitForTimeout(300);
        await pagina.evaluate((ana) => window.__soltar('sesion_actual', ana), ANA);
      }
      const main = pagina.locator('main');
      await main.getByRole('button', { name: /^CRM/ }).waitFor();
      await quieta(pagina);
      assert.equal(await pagina.evaluate(() => window.__bienvenidas), 0);
      const vistos = new Set(await pagina.evaluate(() => window.__cuadros));
      for (const visto of vistos)
        assert.ok(visto === '' || visto === 'cargando' || SALUDO.test(visto), visto);
      assert.deepEqual(avisos, []);
      await pagina.close();
    });
  }

  for (const [motivo, rechazo] of [
    ['el cierre al abrir', { kind: 'bloqueada', message: 'bloqueada' }],
    ['un panel que no contesta', { kind: 'red', message: 'sin red' }],
  ]) {
    it(`con ${motivo}, la primera pantalla la decide la página, no la escrita`, async () => {
      const { pagina } = await entorno.abrir(
        '/',
        dentro({ sesion_actual: { $rechazo: rechazo }, desbloquear: { $pendiente: true } }),
        {
          antes: (p) =>
            p.addInitScript(() => {
              window.__puestas = 0;
              new MutationObserver((cambios) => {
                for (const c of cambios)
                  for (const n of c.addedNodes)
                    if (n.nodeType === 1 && n.matches('[data-primera]')) window.__puestas += 1;
              }).observe(document, { childList: true, subtree: true });
            }),
        },
      );
      await pagina.waitForFunction(() =>
        window.__llamadas.some((l) => l.clave === 'sesion_actual'),
      );
      await pagina.locator('main').locator('h1, [role="status"]').first().waitFor();
      await pagina.waitForTimeout(500);
      assert.equal(await pagina.evaluate(() => window.__puestas), 0);
      await pagina.close();
    });
  }
});
