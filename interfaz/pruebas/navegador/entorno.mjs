// What every browser test file shares: the built interface served with the program's policy,
// one Chromium per file, pages with the stand-in page object, and the test's answer tables.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { abrirChromium } from './chromium.mjs';
import { instalarObjetoDePagina } from './objetoDePagina.mjs';
import { servirInterfaz } from './servidor.mjs';

export const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));
export const CAPTURAS = fileURLToPath(
  new URL('../../../salida-pruebas/interfaz/', import.meta.url),
);
export const ES = JSON.parse(
  readFileSync(
    fileURLToPath(new URL('../../../src/contexto/traducciones/es.json', import.meta.url)),
    'utf8',
  ),
);

export const AJUSTES = {
  tema: 'claro',
  zoomUi: 1,
  zoomProductos: null,
  recientes: [],
  portapapeles: [],
  cerrarEnBandeja: true,
};

/** The answers of a page at start; the session has not answered yet unless a test says so. */
export function respuestas(cambios = {}) {
  return {
    ajustes_leer: AJUSTES,
    ajustes_guardar: AJUSTES,
    window_backdrop_kind: 'none',
    window_set_backdrop: null,
    'plugin:window|set_theme': null,
    sesion_actual: { $pendiente: true },
    'plugin:updater|check': null,
    ...cambios,
  };
}

/**
 * Starts the server and the browser around the file's tests; `abrir` opens a page. `contexto`
 * adds to the browser's options (a device pixel ratio, for example).
 */
export function prepararNavegador(contexto = {}) {
  const entorno = {
    servidor: null,
    navegador: null,
    conReloj: false,
    /**
     * A new page with the stand-in page object; `avisos` collects the console's errors.
     * `opciones.antes(pagina)` runs before the page loads (to hold back requests, for example).
     */
    async abrir(ruta, tabla = respuestas(), opciones = {}) {
      const pagina = await entorno.navegador.contexto.newPage();
      if (opciones.ancho) await pagina.setViewportSize({ width: opciones.ancho, height: 800 });
      const avisos = [];
      const pedidos = [];
      pagina.on('console', (m) => m.type() === 'error' && avisos.push(m.text()));
      pagina.on('pageerror', (e) => avisos.push(String(e)));
      pagina.on('request', (r) => pedidos.push(new URL(r.url()).pathname));
      // The page's timers then run on a clock the test moves. The clock belongs to the file's
      // browser context, so a clock an earlier test stopped would still be stopped here: every
      // page starts with it running.
      if (opciones.reloj) {
        await pagina.clock.install();
        entorno.conReloj = true;
      }
      if (entorno.conReloj) await pagina.clock.resume();
      await pagina.addInitScript(instalarObjetoDePagina, tabla);
      if (opciones.antes) await opciones.antes(pagina);
      await pagina.goto(entorno.servidor.url + ruta);
      return { pagina, avisos, pedidos };
    },
  };
  before(async () => {
    assert.ok(existsSync(DIST + 'index.html'), 'falta dist/: ejecuta antes npm run build');
    mkdirSync(CAPTURAS, { recursive: true });
    entorno.servidor = await servirInterfaz(DIST);
    entorno.navegador = await abrirChromium({
      locale: 'es-ES',
      viewport: { width: 1280, height: 800 },
      ...contexto,
    });
  });
  // Each closes whatever the other does: a file's process ends only once its server has stopped
  // listening, and a browser that fails to close must not keep it open.
  after(async () => {
    const cierres = await Promise.allSettled([
      entorno.navegador?.cerrar(),
      entorno.servidor?.cerrar(),
    ]);
    for (const cierre of cierres) if (cierre.status === 'rejected') throw cierre.reason;
  });
  return entorno;
}

/**
 * Stops the clock of a page opened with `reloj`: from here on the page's own timers (a cover's
 * or a list's automatic retry, a notice that goes away, a mark that fades) run only when the
 * test moves the clock with `pagina.clock.runFor`, so none of them can beat a step of the test
 * on a busy machine. Stopping jumps the clock to a moment a little ahead (whatever was due by
 * then runs once); on a machine so busy that the page's clock has already passed that moment,
 * the clock has stopped all the same, where it stood, and only the jump is refused.
 */
export async function detenerReloj(pagina) {
  try {
    await pagina.clock.pauseAt(Date.now() + 2000);
  } catch (error) {
    if (!String(error).includes('Cannot fast-forward to the past')) throw error;
  }
}

export const llamadas = (pagina) => pagina.evaluate(() => window.__llamadas);
export const violaciones = (pagina) => pagina.evaluate(() => window.__violaciones);
/** Calls of one command, in order, by their arguments. */
export const llamadasDe = async (pagina, clave) =>
  (await llamadas(pagina)).filter((l) => l.clave === clave).map((l) => l.argumentos);

/** One of the person's products as the native side lists it. */
export const producto = (clave, nombre, servicio) => ({
  clave,
  nombre,
  url: `https://${clave}.quenlora.example`,
  icono: null,
  servicio,
});

/**
 * The answers of a page whose session is `persona`'s with `productos`: nothing pending, no mail,
 * the product view's commands answered; `cambios` on top.
 */
export function respuestasDeDentro(persona, productos, cambios = {}) {
  return respuestas({
    sesion_actual: persona,
    productos_de_la_persona: productos,
    catalogo_publico: [],
    soluciones_publicas: [],
    enlace_pendiente: null,
    modo_tpv_estado: { activo: false, disponible: true },
    correo_no_leidos: null,
    portapapeles_leer: '',
    abrir_producto: false,
    ocultar_producto: null,
    mover_producto: null,
    zoom_producto: null,
    aviso_de_sesion: null,
    'plugin:webview|set_webview_zoom': null,
    ...cambios,
  });
}
