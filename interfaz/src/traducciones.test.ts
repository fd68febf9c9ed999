// @vitest-environment node
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { crearTraducciones, type Tabla } from './idioma';
import { tablas } from './traducciones';

function texto(tabla: Tabla, clave: string): unknown {
  return clave
    .split('.')
    .reduce<unknown>(
      (nodo, parte) => (nodo as Record<string, unknown> | undefined)?.[parte],
      tabla,
    );
}

/** A key used with a count names a pair of texts, "_one" and "_other". */
function tipoDeTexto(tabla: Tabla, clave: string): string {
  const plural = [`${clave}_one`, `${clave}_other`].every(
    (forma) => typeof texto(tabla, forma) === 'string',
  );
  return plural ? 'string' : typeof texto(tabla, clave);
}

// Every literal key the interface's sources pass to the translation functions.
function clavesUsadas(): string[] {
  const carpeta = fileURLToPath(new URL('.', import.meta.url));
  const claves = new Set<string>();
  const recorrer = (actual: string) => {
    for (const entrada of readdirSync(actual, { withFileTypes: true })) {
      const ruta = join(actual, entrada.name);
      if (entrada.isDirectory()) {
        if (entrada.name !== 'pruebas') recorrer(ruta);
      } else if (/\.tsx?$/.test(entrada.name) && !/\.test\.tsx?$/.test(entrada.name)) {
        for (const m of readFileSync(ruta, 'utf8').matchAll(
          /\b(?:t|traducir)\('([a-zA-Z0-9_.]+)'/g,
        ))
          claves.add(m[1]);
      }
    }
  };
  recorrer(carpeta);
  return [...claves];
}

describe('tablas de traducción', () => {
  it('cada clave que usa la interfaz existe como texto en español y en inglés', () => {
    const usadas = clavesUsadas();
    expect(usadas.length).toBeGreaterThan(5);
    for (const clave of usadas) {
      expect(tipoDeTexto(tablas.es, clave), `es: ${clave}`).toBe('string');
      expect(tipoDeTexto(tablas.en, clave), `en: ${clave}`).toBe('string');
    }
  });

  it('en catalán la interfaz muestra el español donde falta la clave', () => {
    const t = crearTraducciones('ca', tablas).t;
    expect(t('nav.home')).toBe('Inicio');
    expect(t('ajustes.bandeja.titulo')).toBe('Safata del sistema');
    expect(t('producto.correo.noLeidos', { count: 2 })).toBe('2 missatges sense llegir');
  });

  it('los plurales de las tablas reales siguen la regla de "_one" y "_other"', () => {
    const es = crearTraducciones('es', tablas).t;
    expect(es('panel.listos', { count: 0 })).toBe('Tienes 0 productos listos para abrir.');
    expect(es('producto.correo.noLeidos', { count: 1000 })).toBe('1000 mensajes sin leer');
    const en = crearTraducciones('en', tablas).t;
    expect(en('producto.correo.noLeidos', { count: 1 })).toBe('1 unread message');
    expect(en('producto.correo.noLeidos', { count: 0 })).toBe('0 unread messages');
  });
});
