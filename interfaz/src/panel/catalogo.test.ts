// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  compartirEnCurso,
  normalizarCatalogo,
  normalizarSoluciones,
  nubeDeEtiquetas,
  productosNoIncluidos,
  resumenPublico,
  sectoresDeSerie,
  type EntradaDeCatalogo,
} from './catalogo';

const SERVICIOS = ['crm', 'tareas', 'fichaje', 'facturacion', 'estadisticas', 'correo'];
const claves = (catalogo: EntradaDeCatalogo[]) => catalogo.map((e) => e.clave);

describe('catálogo', () => {
  it('sin respuesta válida quedan los seis servicios sin nombre', () => {
    for (const respuesta of [undefined, null, { productos: [] }, 'crm']) {
      expect(normalizarCatalogo(respuesta)).toEqual(
        SERVICIOS.map((clave) => ({ clave, nombre: null, resumen: null })),
      );
    }
  });

  it('añade las entradas válidas y salta una a una las que no lo son', () => {
    const catalogo = normalizarCatalogo([
      { clave: 'crm', nombre: 'Otro CRM' },
      { clave: 'Reservas', nombre: 'Reservas' },
      { clave: 'vacia', nombre: '   ' },
      { clave: 'sin-nombre' },
      { clave: 'x'.repeat(41), nombre: 'Larga' },
      'reservas',
      { clave: 'reservas', nombre: `  ${'n'.repeat(70)}  `, resumen: 'Reserva mesas.' },
      { clave: 'reservas', nombre: 'Repetida' },
      { clave: 'tpv_movil-2', nombre: 'TPV móvil', resumen: 42 },
    ]);
    expect(catalogo.slice(0, 6)).toEqual(
      SERVICIOS.map((clave) => ({ clave, nombre: null, resumen: null })),
    );
    expect(catalogo.slice(6)).toEqual([
      { clave: 'reservas', nombre: 'n'.repeat(60), resumen: 'Reserva mesas.' },
      { clave: 'tpv_movil-2', nombre: 'TPV móvil', resumen: null },
    ]);
  });

  const largo = `${'a'.repeat(199)}.`;
  it.each([
    ['dos frases: solo la primera', 'Agenda   de citas.\nPara todo el equipo.', 'Agenda de citas.'],
    ['una frase con signos de cierre', '¿Lo ves? Sí.', '¿Lo ves?'],
    ['sin final de frase, todo', 'Reservas online', 'Reservas online'],
    [
      'un punto sin espacio detrás no corta',
      'Versión 2.0 para tiendas',
      'Versión 2.0 para tiendas',
    ],
    ['una primera frase de 200 caracteres', `${largo} Otra.`, `${'a'.repeat(157)}…`],
    ['el euro en la segunda frase', 'Agenda de citas. Desde 9 € al mes.', null],
    ['un porcentaje en cualquier sitio', 'Ahorra un 20 % de tiempo.', null],
    ['porcentaje pegado', 'Un 20% menos.', null],
    ['precio con tilde', 'Sin límite de Precio.', null],
    ['palabra entera "plan"', 'Elige tu plan.', null],
    ['"plan" dentro de otra palabra no cuenta', 'Planifica turnos.', 'Planifica turnos.'],
    ['"mes" con diacrítico fuera: "més"', 'Més clients.', null],
    ['inicio de palabra "pay"', 'Payments made easy.', null],
    ['"pay" dentro de otra palabra no cuenta', 'Repaying nothing.', 'Repaying nothing.'],
    ['más de 400 caracteres', 'a'.repeat(401), null],
    ['solo espacios', '   ', null],
    ['no es un texto', 7, null],
  ])('resumen: %s', (_caso, resumen, esperado) => {
    expect(resumenPublico(resumen)).toBe(esperado);
  });
});

describe('soluciones', () => {
  const deSerie = sectoresDeSerie.map((id) => ({ id }));
  it.each([
    ['no es una lista', { soluciones: [] }, deSerie],
    ['lista vacía', [], deSerie],
    ['ningún elemento válido', [{ id: 'con-guion', nombre: 'X' }, { id: 'Mayus' }, null], deSerie],
    [
      'válidos, sin repetir, nombre recortado o ausente',
      [
        { id: 'taller', nombre: `  ${'t'.repeat(90)} ` },
        { id: 'taller', nombre: 'Otra vez' },
        { id: 'bodega', nombre: '  ' },
        { id: 'ong' },
      ],
      [{ id: 'taller', nombre: 't'.repeat(80) }, { id: 'bodega' }, { id: 'ong' }],
    ],
  ])('%s', (_caso, respuesta, esperado) => {
    expect(normalizarSoluciones(respuesta)).toEqual(esperado);
  });
});

describe('lo que el espacio no incluye', () => {
  const catalogo = normalizarCatalogo([{ clave: 'reservas', nombre: 'Reservas' }]);
  const producto = (clave: string, servicio: string | null = null) => ({ clave, servicio });
  const listo = (lista: { clave: string; servicio: string | null }[]) => ({
    lista,
    cargando: false,
    error: null,
  });

  it.each([
    [
      'crm y facturación',
      listo([producto('crm'), producto('facturacion')]),
      ['tareas', 'fichaje', 'estadisticas', 'correo', 'reservas'],
    ],
    [
      'un CRM con otra clave cubre el CRM',
      listo([producto('ventas', 'crm')]),
      ['tareas', 'fichaje', 'facturacion', 'estadisticas', 'correo', 'reservas'],
    ],
    [
      'un servicio declarado no cubre lo que su clave contiene',
      listo([producto('crm-tareas', 'crm')]),
      ['tareas', 'fichaje', 'facturacion', 'estadisticas', 'correo', 'reservas'],
    ],
    [
      'sin servicio, la clave que contiene "estad" cubre estadísticas',
      listo([producto('web-estad'), producto('reservas-pro')]),
      ['crm', 'tareas', 'fichaje', 'facturacion', 'correo'],
    ],
    ['sin productos no hay sección', listo([]), []],
    ['mientras carga, nada', { lista: [producto('crm')], cargando: true, error: null }, []],
    ['tras un error, nada', { lista: [producto('crm')], cargando: false, error: 'red' }, []],
  ])('%s', (_caso, productos, esperado) => {
    expect(claves(productosNoIncluidos(catalogo, productos))).toEqual(esperado);
  });
});

describe('llamadas compartidas', () => {
  it('quien llega durante una llamada recibe su resultado; después empieza otra', async () => {
    let llamadas = 0;
    const pedir = compartirEnCurso(async () => ++llamadas);
    const [a, b] = await Promise.all([pedir(), pedir()]);
    expect([a, b, llamadas]).toEqual([1, 1, 1]);
    expect(await pedir()).toBe(2);
  });

  it('un rechazo también se comparte y no bloquea la siguiente llamada', async () => {
    let llamadas = 0;
    const pedir = compartirEnCurso(() =>
      ++llamadas === 1 ? Promise.reject(new Error('no')) : Promise.resolve('sí'),
    );
    const resultados = await Promise.allSettled([pedir(), pedir()]);
    expect(resultados.map((r) => r.status)).toEqual(['rejected', 'rejected']);
    expect(await pedir()).toBe('sí');
  });
});

it('la nube reparte las 27 etiquetas por turnos de servicio', () => {
  const nube = nubeDeEtiquetas().map((e) => `${e.servicio} ${e.etiqueta}`);
  expect(nube).toHaveLength(27);
  expect(nube.slice(0, 8)).toEqual([
    'crm contactos',
    'tareas proyectos',
    'fichaje fichar',
    'facturacion presupuestos',
    'estadisticas visitas',
    'correo bandeja',
    'crm oportunidades',
    'tareas tableros',
  ]);
  expect(nube.slice(-2)).toEqual(['crm sinConexion', 'crm escaner']);
});
