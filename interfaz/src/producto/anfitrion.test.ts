// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Producto } from '../registros';
import { estadoDeCarga } from './carga';
import { destinoDeEnlace, leerEnlace } from './enlaces';
import { elegirModoDeEtiquetas } from './etiquetas';
import { cuentaDeInsignia } from './InsigniaDeNoLeidos';
import { totalPara } from './noLeidos';
import { textoDeZoom } from './textoDeZoom';

const producto = (clave: string, servicio: string | null = null): Producto => ({
  clave,
  nombre: clave,
  url: '',
  icono: null,
  servicio,
});

it.each([
  [true, 0, 'cargando'],
  [true, 7, 'cargando'],
  [true, 8, 'lento'],
  [false, 0, 'sinConexion'],
  [false, 30, 'sinConexion'],
] as const)('en línea %s tras %s s la cubierta está %s', (enLinea, segundos, esperado) => {
  expect(estadoDeCarga(enLinea, segundos)).toBe(esperado);
});

it.each([
  [0.67, '67 %'],
  [1, '100 %'],
  [1.25, '125 %'],
  [0.5, '50 %'],
])('textoDeZoom(%s) = %s', (factor, texto) => {
  expect(textoDeZoom(factor)).toBe(texto);
});

it.each([
  [900, 600, 'iconos'],
  [600, 600, 'texto'],
  [300, 600, 'texto'],
  [0, 600, 'texto'],
  [900, 0, 'texto'],
])('fila de %s en %s px: %s', (natural, disponible, esperado) => {
  expect(elegirModoDeEtiquetas(natural, disponible)).toBe(esperado);
});

describe('cuenta de no leídos', () => {
  it.each([
    [{ correo: 'ana@q.example', total: 3 }, 3],
    [{ correo: 'ana@q.example', total: 0 }, 0],
    [{ correo: 'Ana@q.example', total: 3 }, null], // another address, even in case only
    [{ correo: 'ana@q.example', total: null }, null],
    [{ correo: 'ana@q.example', total: '3' }, null],
    [null, null],
    ['3', null],
  ])('%j da %s', (informe, esperado) => {
    expect(totalPara(informe, 'ana@q.example')).toBe(esperado);
  });

  it.each([
    [producto('correo', 'correo'), 4, 4],
    [producto('buzon', 'correo'), 1, 1],
    [producto('correo', 'correo'), 0, null],
    [producto('correo', 'correo'), null, null],
    [producto('crm', 'crm'), 4, null],
  ])('insignia de %j con %s: %s', (p, total, esperado) => {
    expect(cuentaDeInsignia(p, total)).toBe(esperado);
  });
});

describe('enlaces pendientes', () => {
  const LISTA = [producto('crm'), producto('tareas')];
  const enlace = { clave: 'tareas', ruta: '/t/1' };
  it.each([
    ['en modo caja se suelta', { quiosco: true, estado: 'dentro', lista: LISTA }, 'soltar'],
    ['sin sesión espera', { quiosco: false, estado: 'fuera', lista: [] }, 'esperar'],
    ['arrancando espera', { quiosco: false, estado: 'arrancando', lista: LISTA }, 'esperar'],
    ['con la lista vacía espera', { quiosco: false, estado: 'dentro', lista: [] }, 'esperar'],
    ['con el producto se abre', { quiosco: false, estado: 'dentro', lista: LISTA }, 'abrir'],
    [
      'sin el producto se suelta',
      { quiosco: false, estado: 'dentro', lista: [producto('crm')] },
      'soltar',
    ],
  ] as const)('%s', (_nombre, contexto, esperado) => {
    expect(destinoDeEnlace(enlace, contexto)).toBe(esperado);
  });

  it.each([
    [
      { clave: 'crm', ruta: '/x' },
      { clave: 'crm', ruta: '/x' },
    ],
    [
      { clave: 'crm', ruta: null },
      { clave: 'crm', ruta: null },
    ],
    [{ clave: 'crm' }, { clave: 'crm', ruta: null }],
    [{ ruta: '/x' }, null],
    [null, null],
  ])('la carga %j se lee como %j', (carga, esperado) => {
    expect(leerEnlace(carga)).toEqual(esperado);
  });
});
