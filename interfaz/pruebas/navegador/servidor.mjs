// A small static server for the built interface that answers as the program's internal scheme
// does: every file of dist/ by its path, the entry page for any other path, and on every HTML
// answer the program's content-security policy with one hash source per script of the build.
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const CONFIGURACION = fileURLToPath(
  new URL('../../../src/contexto/configuracion.hpp', import.meta.url),
);

/** The shipped policy, read from the program's configuration so both always agree. */
export function politicaDelPrograma(texto = readFileSync(CONFIGURACION, 'utf8')) {
  const declaracion = /politica_de_seguridad\s*=\s*((?:\s*"(?:[^"\\]|\\.)*")+)\s*;/.exec(texto);
  if (!declaracion) throw new Error('no se encontró politica_de_seguridad en configuracion.hpp');
  return [...declaracion[1].matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => m[1]).join('');
}

/** The policy with the hash sources of the scripts added to "script-src", "'self'" first. */
export function politicaConHuellas(politica, huellas) {
  return politica
    .split(';')
    .map((directiva) => directiva.trim())
    .filter(Boolean)
    .map((directiva) => {
      const [nombre, ...fuentes] = directiva.split(/\s+/);
      if (nombre !== 'script-src' || huellas.length === 0) return directiva;
      const conSelf = fuentes.includes("'self'") ? fuentes : ["'self'", ...fuentes];
      return [nombre, ...conSelf, ...huellas].join(' ');
    })
    .join('; ');
}

function archivos(carpeta) {
  const tabla = new Map();
  const recorrer = (actual) => {
    for (const entrada of readdirSync(actual, { withFileTypes: true })) {
      const ruta = join(actual, entrada.name);
      if (entrada.isDirectory()) recorrer(ruta);
      else tabla.set('/' + relative(carpeta, ruta).split(sep).join('/'), readFileSync(ruta));
    }
  };
  recorrer(carpeta);
  return tabla;
}

const TIPOS = {
  html: 'text/html',
  js: 'text/javascript',
  css: 'text/css',
  woff2: 'application/font-woff',
  png: 'image/png',
  ico: 'image/vnd.microsoft.icon',
  json: 'application/json',
  svg: 'image/svg+xml',
};

function claveDe(ruta) {
  let camino = ruta.split(/[?#]/, 1)[0];
  if (camino.endsWith('/')) camino = camino.slice(0, -1);
  try {
    camino = decodeURIComponent(camino);
  } catch {
    // A broken escape stays as written and simply names no file.
  }
  if (camino === '') camino = 'index.html';
  const partes = camino.split(/[/\\]+/).filter(Boolean);
  return '/' + partes.join('/');
}

/** Serves `carpeta` on 127.0.0.1; answers its address and a function that stops it. */
export async function servirInterfaz(carpeta, politica = politicaDelPrograma()) {
  const tabla = archivos(carpeta);
  const huellas = [...tabla]
    .filter(([clave]) => clave.endsWith('.js'))
    .map(([, bytes]) => `'sha256-${createHash('sha256').update(bytes).digest('base64')}'`);
  const cabeceraDePolitica = politicaConHuellas(politica, huellas);

  const servidor = createServer((peticion, respuesta) => {
    const clave = claveDe(peticion.url ?? '/');
    const resuelta = [clave, `${clave}.html`, `${clave}/index.html`, '/index.html'].find((k) =>
      tabla.has(k),
    );
    const extension = resuelta.slice(resuelta.lastIndexOf('.') + 1);
    const cabeceras = { 'Content-Type': TIPOS[extension] ?? 'application/octet-stream' };
    if (resuelta.endsWith('.html')) cabeceras['Content-Security-Policy'] = cabeceraDePolitica;
    respuesta.writeHead(200, cabeceras);
    respuesta.end(tabla.get(resuelta));
  });
  await new Promise((listo) => servidor.listen(0, '127.0.0.1', listo));
  const { port } = servidor.address();
  return {
    url: `http://127.0.0.1:${port}`,
    politica: cabeceraDePolitica,
    huellas,
    // The browser's kept-alive connections end with it: none holds the process open.
    cerrar: () =>
      new Promise((listo) => {
        servidor.close(() => listo());
        servidor.closeAllConnections();
      }),
  };
}
