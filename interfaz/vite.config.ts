import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vitest/config';
import { primerasPantallas } from './herramientas/primerasPantallas.ts';

// The translation tables live once, with the native sources, and are embedded by both sides.
const traducciones = fileURLToPath(new URL('../src/contexto/traducciones', import.meta.url));
const raiz = fileURLToPath(new URL('..', import.meta.url));
const interfaz = fileURLToPath(new URL('.', import.meta.url));
const alias = { '@traducciones': traducciones };

export default defineConfig({
  plugins: [react(), tailwindcss(), primerasPantallas(interfaz, alias)],
  base: '/',
  resolve: { alias },
  // `npm run dev` serves the interface here, to work on it in a browser.
  server: { port: 3727, strictPort: true, fs: { allow: [raiz] } },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // Every asset stays a file of its own: the program serves dist/ file by file.
    assetsInlineLimit: 0,
    sourcemap: false,
    rolldownOptions: {
      // The entry page's first script is an entry of its own (the build step of the first
      // screens puts it in the page), so that it does not wait for React to arrive.
      input: {
        index: fileURLToPath(new URL('index.html', import.meta.url)),
        entrada: fileURLToPath(new URL('src/primera/entrada.ts', import.meta.url)),
      },
      output: {
        // React's renderer in chunks of its own, fetched beside the entry script: the program
        // decodes each embedded file whenever it is asked for, so no one file should be large.
        codeSplitting: {
          groups: [{ name: 'react', test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/ }],
        },
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    // jsdom lacks ResizeObserver, which the product host and its top bar buttons use.
    setupFiles: ['src/pruebas/observadorDeTamano.ts'],
    restoreMocks: true,
  },
});
