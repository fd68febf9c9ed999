// Screenshots of the welcome screen from two builds of the interface, in Debian's Chromium with
// the stand-in page object, the backdrop held still (reduced motion), in both themes; prints how
// far apart each pair's pixels are. A look check for changes of the backdrop, not a test:
//   node bench/comparar-fondo.mjs <dist before> <dist after> <folder for the screenshots>
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { abrirChromium } from '../interfaz/pruebas/navegador/chromium.mjs';
import { AJUSTES, respuestas } from '../interfaz/pruebas/navegador/entorno.mjs';
import { instalarObjetoDePagina } from '../interfaz/pruebas/navegador/objetoDePagina.mjs';
import { servirInterfaz } from '../interfaz/pruebas/navegador/servidor.mjs';

const [antes, despues, salida] = process.argv.slice(2);
mkdirSync(salida, { recursive: true });
const navegador = await abrirChromium({ locale: 'es-ES', viewport: { width: 1280, height: 800 }, reducedMotion: 'reduce' });

async function capturar(dist, tema, nombre, tamano) {
  const servidor = await servirInterfaz(dist);
  const pagina = await navegador.contexto.newPage();
  await pagina.setViewportSize(tamano);
  await pagina.addInitScript(instalarObjetoDePagina, respuestas({ sesion_actual: null, aviso_de_sesion: null, cerrar_producto: null, ajustes_leer: { ...AJUSTES, tema } }));
  await pagina.goto(servidor.url + '/');
  await pagina.getByRole('heading', { level: 1 }).waitFor();
  await pagina.waitForTimeout(1500);
  const ruta = join(salida, nombre);
  // The browser's own canvas reads the pairs back, so the comparison needs no image library.
  const datos = await pagina.screenshot({ path: ruta });
  await pagina.close();
  await servidor.cerrar();
  return datos;
}

async function diferencia(a, b) {
  const pagina = await navegador.contexto.newPage();
  const r = await pagina.evaluate(
    async ([a, b]) => {
      const pixeles = async (base64) => {
        const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + base64)).blob());
        const c = new OffscreenCanvas(img.width, img.height);
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        return g.getImageData(0, 0, img.width, img.height).data;
      };
      const [x, y] = [await pixeles(a), await pixeles(b)];
      let suma = 0, maximo = 0, distintos = 0;
      for (let i = 0; i < x.length; i += 4) {
        const d = Math.max(Math.abs(x[i] - y[i]), Math.abs(x[i + 1] - y[i + 1]), Math.abs(x[i + 2] - y[i + 2]));
        suma += d;
        maximo = Math.max(maximo, d);
        if (d > 3) distintos++;
      }
      return { media: suma / (x.length / 4), maximo, distintos: distintos / (x.length / 4) };
    },
    [a.toString('base64'), b.toString('base64')],
  );
  await pagina.close();
  return r;
}

// A narrow window too: there the circles are smaller than the blur's reach.
for (const [tema, tamano] of [['claro', { width: 1280, height: 800 }], ['oscuro', { width: 1280, height: 800 }], ['claro', { width: 760, height: 560 }]]) {
  const nombre = `bienvenida-${tema}-${tamano.width}`;
  const a = await capturar(antes, tema, `${nombre}-antes.png`, tamano);
  const b = await capturar(despues, tema, `${nombre}-despues.png`, tamano);
  const d = await diferencia(a, b);
  console.log(`${nombre}: mean channel difference ${d.media.toFixed(2)}/255, largest ${d.maximo}, pixels more than 3 apart ${(100 * d.distintos).toFixed(1)} %`);
}
await navegador.cerrar();
