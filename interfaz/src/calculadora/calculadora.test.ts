import { describe, expect, it } from 'vitest';
import { cargarCinta, CLAVE_DE_CINTA, guardarCinta } from './cinta';
import { evaluarExpresion } from './expresion';
import { formatoDePantalla, textoParaCopiar } from './formato';
import { calcularOperacion, leerNumero, type Operacion } from './operaciones';
import {
  pulsarMemoria,
  pulsarTecla,
  type EstadoDeTeclado,
  type Tecla,
  type TeclaDeMemoria,
} from './teclado';

const INICIO: EstadoDeTeclado = {
  expresion: '',
  resultado: null,
  memoria: 0,
  error: false,
  cinta: [],
};

// "1+2=" is a list of keys; memory keys are written in brackets: "[M+]".
function teclear(secuencia: string, desde: EstadoDeTeclado = INICIO): EstadoDeTeclado {
  const teclas = secuencia.match(/\[[^\]]+\]|⌫|./g) ?? [];
  return teclas.reduce((estado, tecla) => {
    if (tecla.startsWith('[')) return pulsarMemoria(estado, tecla.slice(1, -1) as TeclaDeMemoria);
    return pulsarTecla(
      estado,
      (tecla === '⌫' ? 'Backspace' : tecla === 'C' ? 'AC' : tecla) as Tecla,
    );
  }, desde);
}

describe('evaluarExpresion', () => {
  it.each([
    ['2+3*4', 14],
    ['-2*3', -6],
    ['(1+2)*3', 9],
    ['8/2/2', 2],
    ['2-3-4', -5],
    ['1,5×2', 3],
    ['9÷3', 3],
    ['.5+ 1', 1.5],
    ['--2', 2],
    ['5+(-3)', 2],
  ])('%s = %s', (texto, valor) => expect(evaluarExpresion(texto)).toBe(valor));

  it.each(['', '7/0', '5+', '2(3)', '(2', '2)', '+2', '1.', '1e+21+1', 'a', '1..2', '1/(1-1)'])(
    '"%s" is invalid',
    (texto) => expect(evaluarExpresion(texto)).toBeNull(),
  );

  it('refuses an overflow', () =>
    expect(evaluarExpresion('9'.repeat(200) + '*' + '9'.repeat(200))).toBeNull());
});

describe('pulsarTecla', () => {
  it.each([
    ['2+3*4=', '2+3*4', 14],
    ['-2*3=', '-2*3', -6],
    ['5=+2=', '5+2', 7],
    ['5=3', '3', null],
    ['5*-', '5-', null],
    ['1.2.3', '1.23', null],
    ['200+10%', '200+20', null],
    ['50*10%', '50*0.1', null],
    ['10%', '0.1', null],
    ['5+3±', '5+(-3)', null],
    ['5+3±±', '5+3', null],
    ['12⌫', '1', null],
    ['12=C', '', null],
    ['0.1+0.2=', '0.1+0.2', 0.1 + 0.2],
  ])('%s gives %s and %s', (secuencia, expresion, resultado) => {
    const estado = teclear(secuencia);
    expect(estado.expresion).toBe(expresion);
    expect(estado.resultado).toBe(resultado);
    expect(estado.error).toBe(false);
  });

  it.each(['7/0=', '5+=', '-5%'])('%s sets the error and records nothing', (secuencia) => {
    const estado = teclear(secuencia);
    expect(estado.error).toBe(true);
    expect(estado.cinta).toEqual([]);
  });

  it('an invalid "=" keeps the last result, and the next key clears the error', () => {
    const fallo = teclear('3=+7/0=', INICIO);
    expect(fallo).toMatchObject({ resultado: null, error: true });
    expect(teclear('9=', INICIO).resultado).toBe(9);
    const conResultado = pulsarTecla({ ...teclear('9='), expresion: '1/0' }, '=');
    expect(conResultado).toMatchObject({ resultado: 9, error: true });
    expect(pulsarTecla(conResultado, '1').error).toBe(false);
  });

  it('"=" on nothing records 0; "=" again records the same expression once more', () => {
    expect(teclear('=').cinta).toEqual([{ valor: 0, detalle: '0', porcentaje: false }]);
    const dos = teclear('2+2==');
    expect(dos.cinta.map((e) => e.detalle)).toEqual(['2+2', '2+2']);
    expect(dos.expresion).toBe('2+2');
  });

  it('keeps the 30 newest results and the expression to 200 characters', () => {
    let estado = INICIO;
    for (let i = 1; i <= 31; i++) estado = teclear(`C${i}=`, estado);
    expect(estado.cinta).toHaveLength(30);
    expect(estado.cinta[0].valor).toBe(31);
    expect(estado.cinta[29].valor).toBe(2);
    expect(teclear('1'.repeat(205)).expresion).toHaveLength(200);
  });

  it('memory keys add, subtract, recall and clear without touching the error', () => {
    let estado = teclear('10[M+]C3[M−]');
    expect(estado.memoria).toBe(7);
    estado = teclear('[MR]', { ...estado, error: true });
    expect(estado).toMatchObject({ expresion: '7', error: true });
    expect(teclear('[MC]', estado).memoria).toBe(0);
    const lleno = pulsarMemoria(
      { ...INICIO, memoria: Number.MAX_VALUE, resultado: Number.MAX_VALUE },
      'M+',
    );
    expect(lleno).toMatchObject({ memoria: Number.MAX_VALUE, error: true });
  });
});

describe('business operations', () => {
  it.each<[Operacion, number, number, number | null]>([
    ['iva', 100, 21, 121],
    ['iva', 100, -1, null],
    ['base', 121, 21, 100],
    ['base', 121, -1, null],
    ['descuento', 200, 25, 150],
    ['descuento', 200, 100, 0],
    ['descuento', 200, 101, null],
    ['importe', 60, 50, 10],
    ['importe', 50, 60, null],
    ['importe', 50, -1, null],
    ['margen', 100, 20, 125],
    ['margen', 100, 100, null],
    ['recargo', 100, 10, 110.00000000000001],
    ['recargo', 100, -5, null],
    ['proporcion', 30, 120, 25],
    ['proporcion', 30, 0, null],
    ['variacion', 80, 100, 25],
    ['variacion', -80, -100, -25],
    ['variacion', 0, 5, null],
    ['iva', Number.MAX_VALUE, 100, null],
  ])('%s(%s, %s) = %s', (operacion, a, b, valor) =>
    expect(calcularOperacion(operacion, a, b)).toBe(valor),
  );

  it.each([
    ['5.', 5],
    ['0,5', 0.5],
    [' -3 ', -3],
    ['+.5', 0.5],
    ['1.000,50', null],
    ['1,000,5', null],
    ['', null],
    ['.', null],
    ['1e3', null],
  ])('leerNumero("%s") = %s', (texto, valor) => expect(leerNumero(texto)).toBe(valor));
});

describe('number formatting', () => {
  it.each([
    [1234.5, 'es', '1234,5', '1234,5'],
    [1234.5, 'en', '1234.5', '1,234.5'],
    [1234567.5, 'ca', '1234567,5', '1.234.567,5'],
    [0.1 + 0.2, 'es', '0,3', '0,3'],
    [2.000000005, 'en', '2.00000001', '2.00000001'],
    [-2.000000005, 'en', '-2.00000001', '-2.00000001'],
  ])('%s in %s copies as %s and shows as %s', (valor, idioma, copia, pantalla) => {
    expect(textoParaCopiar(valor, idioma)).toBe(copia);
    expect(formatoDePantalla(valor, idioma)).toBe(pantalla);
  });
});

describe('cargarCinta', () => {
  const almacen = (texto: string | null) => ({
    getItem: (clave: string) => (clave === CLAVE_DE_CINTA ? texto : null),
  });
  const buena = { valor: 1, detalle: '1', porcentaje: false };

  it.each([
    ['missing', null, []],
    ['not JSON', '{', []],
    ['not a list', '{"valor":1}', []],
    [
      'malformed entries',
      JSON.stringify([
        buena,
        null,
        { ...buena, valor: '1' },
        { ...buena, detalle: 'x'.repeat(501) },
        { valor: 2, detalle: '2' },
        { ...buena, extra: 1 },
      ]),
      [buena, buena],
    ],
    [
      'more than 30',
      JSON.stringify(Array.from({ length: 35 }, () => buena)),
      Array.from({ length: 30 }, () => buena),
    ],
  ])('%s', (_caso, texto, cinta) => expect(cargarCinta(almacen(texto))).toEqual(cinta));

  it('a storage that throws gives an empty tape and a refused write is ignored', () => {
    const roto = {
      getItem: () => {
        throw new Error('no');
      },
      setItem: () => {
        throw new Error('no');
      },
    };
    expect(cargarCinta(roto)).toEqual([]);
    expect(() => guardarCinta([buena], roto)).not.toThrow();
  });
});
