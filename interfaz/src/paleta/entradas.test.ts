// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import type { Producto } from '../registros';
import {
  entradasDePaleta,
  esAtajoDePaleta,
  filtrarEntradas,
  moverSeleccion,
  type AccionesDePaleta,
} from './entradas';

const TEXTOS: Record<string, string> = {
  'palette.groupGo': 'Ir a',
  'palette.groupActions': 'Acciones',
  'nav.home': 'Inicio',
  'panel.caja': 'Caja',
  'ajustes.titulo': 'Ajustes',
  'portapapeles.abrir': 'Abrir el portapapeles',
  'calculadora.abrir': 'Abrir la calculadora',
  'documentos.abrir': 'Abrir los documentos recientes',
  'login.salir': 'Cerrar sesión',
};
const t = (clave: string) => TEXTOS[clave] ?? clave;
const producto = (clave: string, nombre: string, servicio: string | null): Producto => ({
  clave,
  nombre,
  url: '',
  icono: null,
  servicio,
});
const CRM = producto('crm', 'CRM', 'crm');
const FACTURAS = producto('fact-norte', 'Facturación', 'facturacion');

function acciones() {
  const hechas = {
    irAlInicio: vi.fn(),
    irAProducto: vi.fn(),
    abrirAjustes: vi.fn(),
    abrirPortapapeles: vi.fn(),
    abrirCalculadora: vi.fn(),
    abrirDocumentos: vi.fn(),
    salir: vi.fn(),
  };
  return hechas satisfies AccionesDePaleta;
}

describe('entradas de la paleta', () => {
  it('dentro, con CRM y Facturación: inicio, productos, caja y las acciones, en este orden', () => {
    const entradas = entradasDePaleta(t, [CRM, FACTURAS], true, acciones());
    expect(entradas.map((e) => [e.id, e.grupo, e.texto])).toEqual([
      ['home', 'Ir a', 'Inicio'],
      ['crm', 'Ir a', 'CRM'],
      ['fact-norte', 'Ir a', 'Facturación'],
      ['caja', 'Acciones', 'Caja'],
      ['ajustes', 'Acciones', 'Ajustes'],
      ['portapapeles', 'Acciones', 'Abrir el portapapeles'],
      ['calculadora', 'Acciones', 'Abrir la calculadora'],
      ['documentos', 'Acciones', 'Abrir los documentos recientes'],
      ['salir', 'Acciones', 'Cerrar sesión'],
    ]);
  });

  it('fuera de sesión no hay productos, ni caja, ni salir', () => {
    expect(entradasDePaleta(t, [], false, acciones()).map((e) => e.id)).toEqual([
      'home',
      'ajustes',
      'portapapeles',
      'calculadora',
      'documentos',
    ]);
  });

  it('cada entrada hace su acción; la caja abre la primera facturación en /tpv', () => {
    const hechas = acciones();
    const otraFactura = producto('fact-sur', 'Facturación Sur', 'facturacion');
    for (const entrada of entradasDePaleta(t, [CRM, FACTURAS, otraFactura], true, hechas))
      entrada.ejecutar();
    expect(hechas.irAProducto.mock.calls).toEqual([
      ['crm'],
      ['fact-norte'],
      ['fact-sur'],
      ['fact-norte', '/tpv'],
    ]);
    for (const accion of [
      'irAlInicio',
      'abrirAjustes',
      'abrirPortapapeles',
      'abrirCalculadora',
      'abrirDocumentos',
      'salir',
    ] as const) {
      expect(hechas[accion], accion).toHaveBeenCalledTimes(1);
    }
  });
});

describe('filtro', () => {
  const entradas = entradasDePaleta(t, [CRM, FACTURAS], true, acciones());
  it.each([
    ['caja', ['caja']],
    ['CAJA', ['caja']],
    ['  cAjA ', ['caja']],
    ['', entradas.map((e) => e.id)],
    ['   ', entradas.map((e) => e.id)],
    ['abrir', ['portapapeles', 'calculadora', 'documentos']],
    ['facturacion', []], // no accent folding
    ['fctr', []], // no fuzzy matching
  ])('«%s»', (consulta, ids) => {
    expect(filtrarEntradas(entradas, consulta).map((e) => e.id)).toEqual(ids);
  });
});

describe('teclas', () => {
  const tecla = (key: string, extra = {}) => ({
    key,
    ctrlKey: true,
    metaKey: false,
    altKey: false,
    shiftKey: false,
    ...extra,
  });
  it.each([
    ['Ctrl+K', tecla('k'), true],
    ['Ctrl+Mayúsculas+K', tecla('K', { shiftKey: true }), true],
    ['Meta+K', tecla('k', { ctrlKey: false, metaKey: true }), true],
    ['Ctrl+Alt+K', tecla('k', { altKey: true }), true],
    ['K sola', tecla('k', { ctrlKey: false }), false],
    ['Ctrl+J', tecla('j'), false],
  ])('%s', (_nombre, pulsada, esperado) => {
    expect(esAtajoDePaleta(pulsada)).toBe(esperado);
  });

  it.each([
    [0, 5, 'ArrowDown', 1],
    [4, 5, 'ArrowDown', 4],
    [0, 5, 'ArrowUp', 0],
    [3, 5, 'ArrowUp', 2],
    [0, 0, 'ArrowDown', 0],
  ] as const)('desde %s de %s con %s queda en %s', (actual, cuantas, key, esperado) => {
    expect(moverSeleccion(actual, cuantas, key)).toBe(esperado);
  });
});
