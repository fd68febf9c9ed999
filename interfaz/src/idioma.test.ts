import { describe, expect, it } from 'vitest';
import { agregarTabla, crearTraducciones, elegirIdioma, traducir, type Tablas } from './idioma';

// A few keys of each table, enough to show the fallback, plural and placeholder rules.
const TABLAS: Tablas = {
  es: {
    nav: { home: 'Inicio' },
    ajustes: { bandeja: { titulo: 'Bandeja del sistema' } },
    panel: {
      listos_one: 'Tienes {{count}} producto listo para abrir.',
      listos_other: 'Tienes {{count}} productos listos para abrir.',
    },
    home: { hola: 'Hola, {{nombre}}' },
  },
  en: {
    nav: { home: 'Home' },
    ajustes: { bandeja: { titulo: 'System tray' } },
    panel: {
      listos_one: 'You have {{count}} product ready to open.',
      listos_other: 'You have {{count}} products ready to open.',
    },
    home: { hola: 'Hi, {{nombre}}' },
  },
  ca: {
    ajustes: { bandeja: { titulo: 'Safata del sistema' } },
    producto: {
      correo: {
        noLeidos_one: '{{count}} missatge sense llegir',
        noLeidos_other: '{{count}} missatges sense llegir',
      },
    },
  },
};

describe('elegirIdioma', () => {
  const casos: [readonly string[], string][] = [
    [['ca-ES', 'es'], 'ca'],
    [['EN-gb'], 'en'],
    [['es-ES'], 'es'],
    [['fr-FR', 'en'], 'es'],
    [[''], 'es'],
    [[], 'es'],
    [['c'], 'es'],
  ];
  it.each(casos)('%j elige %s', (preferidos, esperado) => {
    expect(elegirIdioma(preferidos)).toBe(esperado);
  });
});

describe('traducciones', () => {
  it('en catalán una clave que falta muestra el texto español', () => {
    const t = crearTraducciones('ca', TABLAS).t;
    expect(t('nav.home')).toBe('Inicio');
    expect(t('ajustes.bandeja.titulo')).toBe('Safata del sistema');
    expect(document.documentElement.lang).toBe('ca');
  });

  it('el idioma español marca el documento con "es"', () => {
    crearTraducciones('es', TABLAS);
    expect(document.documentElement.lang).toBe('es');
  });

  it('toda cuenta que no sea uno usa la forma "_other", también las que la regla llama "many"', () => {
    const es = crearTraducciones('es', TABLAS).t;
    expect(es('panel.listos', { count: 0 })).toBe('Tienes 0 productos listos para abrir.');
    expect(es('panel.listos', { count: 1 })).toBe('Tienes 1 producto listo para abrir.');
    expect(es('panel.listos', { count: 1000000 })).toBe(
      'Tienes 1000000 productos listos para abrir.',
    );
    const ca = crearTraducciones('ca', TABLAS).t;
    expect(ca('producto.correo.noLeidos', { count: 2 })).toBe('2 missatges sense llegir');
    expect(ca('producto.correo.noLeidos', { count: 1000000 })).toBe(
      '1000000 missatges sense llegir',
    );
    expect(ca('panel.listos', { count: 1 })).toBe('Tienes 1 producto listo para abrir.');
    const en = crearTraducciones('en', TABLAS).t;
    expect(en('panel.listos', { count: 1 })).toBe('You have 1 product ready to open.');
  });

  it('los valores se insertan como texto, sin escapar', () => {
    const t = crearTraducciones('en', TABLAS).t;
    expect(t('home.hola', { nombre: 'Ana & <Bea>' })).toBe('Hi, Ana & <Bea>');
  });

  it('traducir usa las traducciones de la página', () => {
    crearTraducciones('en', TABLAS);
    expect(traducir('nav.home')).toBe('Home');
  });

  it('la tabla del idioma elegido que llega después se usa desde entonces; antes, la española', () => {
    const instancia = crearTraducciones('en', { es: TABLAS.es });
    expect(document.documentElement.lang).toBe('en');
    expect(instancia.t('nav.home')).toBe('Inicio');
    agregarTabla(instancia, 'en', TABLAS.en);
    expect(instancia.t('nav.home')).toBe('Home');
    expect(instancia.t('panel.listos', { count: 1 })).toBe('You have 1 product ready to open.');
    expect(traducir('home.hola', { nombre: 'Ana' })).toBe('Hi, Ana');
  });
});
