// Debian's Chromium, driven through playwright-core; no browser is ever downloaded. The machine
// has no network beyond the package registries, so every background service stays off.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

export const RUTA_CHROMIUM = process.env.QUENLORA_CHROMIUM ?? '/usr/bin/chromium';

const ARGUMENTOS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** A browser context on a fresh profile; `cerrar` ends the browser and removes the profile. */
export async function abrirChromium(opciones = {}) {
  const perfil = mkdtempSync(join(tmpdir(), 'quenlora-chromium-'));
  const contexto = await chromium.launchPersistentContext(perfil, {
    executablePath: RUTA_CHROMIUM,
    headless: true,
    args: ARGUMENTOS,
    ...opciones,
  });
  return {
    contexto,
    async cerrar() {
      try {
        await contexto.close();
      } finally {
        // Chromium's helpers may still be writing into the profile as it goes.
        rmSync(perfil, { recursive: true, force: true, maxRetries: 5 });
      }
    },
  };
}
