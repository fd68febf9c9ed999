// A build step of the interface: writes the first screens' markup into the entry page, as
// templates that the page's first script puts on the window (src/primera/entrada.ts), and asks
// for the text face from the entry page's head, so that it has arrived when they are painted.
import type { Plugin } from 'vite';
import type { PantallaDibujada } from '../src/primera/prerenderizar';

const escaparAtributo = (texto: string) =>
  texto.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

export function plantillas(
  dibujadas: readonly PantallaDibujada[],
  modulos: Record<string, string>,
): string {
  return dibujadas
    .map(({ tipo, idioma, html, datos }) => {
      const conModulo = modulos[tipo] ? { ...datos, 'data-modulo': modulos[tipo] } : datos;
      const atributos = Object.entries(conModulo)
        .map(([nombre, valor]) => ` ${nombre}="${escaparAtributo(valor)}"`)
        .join('');
      // The renderer announces the images it meets as preload links ahead of the markup: the
      // entry page's head asks for what the first frame needs, and the picture must hold the
      // screen's elements alone, as the live screen's container does.
      const pantalla = html.replace(/<link rel="preload" as="image"[^>]*>/g, '');
      return `<template id="primera-${tipo}-${idioma}"${atributos}>${pantalla}</template>`;
    })
    .join('\n');
}

// jsdom (the unit tests' document) has no types of its own; only its window is used here.
type Jsdom = { JSDOM: new (html: string, opciones: object) => { window: Window } };
async function documentoDesnudo(): Promise<Window> {
  const paquete = 'jsdom';
  const { JSDOM } = (await import(paquete)) as Jsdom;
  return new JSDOM('', { url: 'http://localhost/', pretendToBeVisual: true }).window;
}

/** Puts these globals in place (over Node's own, getters included); answers their undoing. */
function prestarGlobales(prestados: Record<string, unknown>): () => void {
  const propias = Object.keys(prestados).map(
    (nombre) => [nombre, Object.getOwnPropertyDescriptor(globalThis, nombre)] as const,
  );
  for (const [nombre, valor] of Object.entries(prestados)) {
    Object.defineProperty(globalThis, nombre, { value: valor, configurable: true, writable: true });
  }
  return () => {
    for (const [nombre, descriptor] of propias) {
      if (descriptor) Object.defineProperty(globalThis, nombre, descriptor);
      else delete (globalThis as Record<string, unknown>)[nombre];
    }
  };
}

/** `raiz`: the folder of vite.config.ts; `alias`: the same aliases as the page's build. */
export function primerasPantallas(raiz: string, alias: Record<string, string>): Plugin {
  return {
    name: 'quenlora-primeras-pantallas',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      async handler(html, { bundle }) {
        // The components are drawn in Node with the page's own sources; what they read of the
        // window while drawing comes from a bare document, never from the Node that builds
        // (Node 21 and later have a `navigator` of their own, without `onLine`).
        const ventana = await documentoDesnudo();
        const devolver = prestarGlobales({
          window: ventana,
          document: ventana.document,
          navigator: ventana.navigator,
        });
        const { createServer } = await import('vite');
        const react = (await import('@vitejs/plugin-react')).default;
        const servidor = await createServer({
          root: raiz,
          configFile: false,
          logLevel: 'error',
          plugins: [react()],
          resolve: { alias },
          server: { middlewareMode: true, hmr: false, watch: null },
          appType: 'custom',
        });
        let dibujadas: PantallaDibujada[];
        try {
          const modulo = await servidor.ssrLoadModule('/src/primera/prerenderizar.tsx');
          dibujadas = await modulo.dibujarPrimerasPantallas();
        } finally {
          await servidor.close();
          devolver();
        }
        const archivos = Object.values(bundle ?? {});
        const letra = archivos.find((a) => /geist-latin-wght-normal.*\.woff2$/.test(a.fileName));
        const primera = archivos.find(
          (a) => a.type === 'chunk' && a.isEntry && a.name === 'entrada',
        );
        if (!primera) throw new Error('falta el guion de entrada de la primera pantalla');
        // The home panel's script loads on demand; its still picture names it, to fetch it early.
        const panel = archivos.find(
          (a) => a.type === 'chunk' && a.facadeModuleId?.endsWith('/PanelDeInicio.tsx'),
        );
        const modulos: Record<string, string> = panel ? { panel: `/${panel.fileName}` } : {};
        // The first script is the page's only script: it runs as soon as its few bytes have
        // arrived, puts the first screen on the window, and then runs the page's own entry,
        // which the head only fetches meanwhile.
        const pagina = /<script type="module" crossorigin src="([^"]+)"><\/script>/.exec(html);
        if (!pagina) throw new Error('falta el guion de la página');
        // Its own imports are asked for beside it rather than once it has been read.
        const suyos = primera.type === 'chunk' ? primera.imports : [];
        const cabeza =
          `<script type="module" crossorigin src="/${primera.fileName}"></script>\n` +
          suyos
            .map((archivo) => `<link rel="modulepreload" crossorigin href="/${archivo}">\n`)
            .join('') +
          `<link rel="modulepreload" crossorigin href="${pagina[1]}" id="guion-de-la-pagina">\n` +
          (letra
            ? `<link rel="preload" href="/${letra.fileName}" as="font" type="font/woff2" crossorigin>\n`
            : '');
        return html
          .replace(pagina[0], cabeza)
          .replace(
            '<div id="root"></div>',
            `<div id="root"></div>\n${plantillas(dibujadas, modulos)}`,
          );
      },
    },
  };
}
