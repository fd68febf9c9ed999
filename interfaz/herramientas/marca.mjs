// Draws the brand images of public/marca/ with Chromium, from the SVG below and the Geist font.
// Run by hand when the mark changes: node herramientas/marca.mjs
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { abrirChromium } from '../pruebas/navegador/chromium.mjs';

const carpeta = fileURLToPath(new URL('../public/marca/', import.meta.url));
const fuente = readFileSync(
  fileURLToPath(
    new URL(
      '../node_modules/@fontsource-variable/geist/files/geist-latin-wght-normal.woff2',
      import.meta.url,
    ),
  ),
).toString('base64');

const ROJO = '#c8322f';

// A rounded square in the brand red holding a white "Q": a ring and its tail.
const simbolo = (lado, x = 0, y = 0) => `
  <svg x="${x}" y="${y}" width="${lado}" height="${lado}" viewBox="0 0 64 64">
    <rect width="64" height="64" rx="15" fill="${ROJO}"/>
    <circle cx="31" cy="30" r="15" fill="none" stroke="#fff" stroke-width="7"/>
    <path d="M37 37 L48 48" stroke="#fff" stroke-width="7.5" stroke-linecap="round"/>
  </svg>`;

const logo = (colorDeTexto) => `
  <svg xmlns="http://www.w3.org/2000/svg" width="296" height="80" viewBox="0 0 296 80">
    ${simbolo(64, 4, 8)}
    <text x="84" y="55" font-family="Geist Variable" font-weight="620" font-size="40" letter-spacing="-1"
      fill="${colorDeTexto}">Quenlora</text>
  </svg>`;

const pagina = (svg, fondo) => `<!doctype html><html><head><style>
  @font-face { font-family: 'Geist Variable'; font-weight: 100 900;
    src: url(data:font/woff2;base64,${fuente}) format('woff2-variations'); }
  html, body { margin: 0; background: ${fondo}; }
  svg { display: block; }
</style></head><body>${svg}</body></html>`;

const navegador = await abrirChromium();
const hoja = await navegador.contexto.newPage();

async function dibujar(svg, ancho, alto, transparente) {
  await hoja.setViewportSize({ width: ancho, height: alto });
  await hoja.setContent(pagina(svg, transparente ? 'transparent' : '#ffffff'));
  await hoja.evaluate(() => document.fonts.ready);
  return hoja.screenshot({
    omitBackground: transparente,
    clip: { x: 0, y: 0, width: ancho, height: alto },
  });
}

const cuadrado = (lado) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="${lado}" height="${lado}">${simbolo(lado)}</svg>`;

writeFileSync(carpeta + 'favicon-32.png', await dibujar(cuadrado(32), 32, 32, true));
writeFileSync(carpeta + 'logo-quenlora.png', await dibujar(logo('#18181b'), 296, 80, true));
writeFileSync(carpeta + 'logo-quenlora-white.png', await dibujar(logo('#ffffff'), 296, 80, true));
writeFileSync(
  carpeta + 'app-512.png',
  await dibujar(
    `<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512"><rect width="512" height="512" fill="${ROJO}"/>${simbolo(512)}</svg>`,
    512,
    512,
    false,
  ),
);

// An ICO container holding one 256 × 256 PNG image.
const png256 = await dibujar(cuadrado(256), 256, 256, true);
const cabecera = Buffer.alloc(22);
cabecera.writeUInt16LE(0, 0);
cabecera.writeUInt16LE(1, 2);
cabecera.writeUInt16LE(1, 4);
cabecera.writeUInt8(0, 6); // 0 means 256
cabecera.writeUInt8(0, 7);
cabecera.writeUInt8(0, 8);
cabecera.writeUInt8(0, 9);
cabecera.writeUInt16LE(1, 10);
cabecera.writeUInt16LE(32, 12);
cabecera.writeUInt32LE(png256.length, 14);
cabecera.writeUInt32LE(22, 18);
writeFileSync(carpeta + 'favicon.ico', Buffer.concat([cabecera, png256]));

await navegador.cerrar();
