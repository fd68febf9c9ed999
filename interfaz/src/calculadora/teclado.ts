// The keypad's state changes, as pure functions of the page state.
import { LARGO_DE_CINTA, type EntradaDeCinta } from './cinta';
import { evaluarExpresion, textoDeNumero } from './expresion';

export interface EstadoDeTeclado {
  expresion: string;
  resultado: number | null;
  memoria: number;
  error: boolean;
  cinta: EntradaDeCinta[];
}

export type Tecla =
  | 'AC'
  | '='
  | 'Backspace'
  | '±'
  | '%'
  | '+'
  | '-'
  | '*'
  | '/'
  | '.'
  | '0'
  | '1'
  | '2'
  | '3'
  | '4'
  | '5'
  | '6'
  | '7'
  | '8'
  | '9';
export type TeclaDeMemoria = 'MC' | 'MR' | 'M+' | 'M−';

export const LARGO_DE_EXPRESION = 200;
const OPERADORES = '+-*/';
const NUMERO_FINAL = /(\d*\.)?\d+$/;
const NEGATIVO_FINAL = /\(-((\d*\.)?\d+)\)$/;

/** The result when there is one, else the expression's value, else 0. */
export function valorActual(estado: EstadoDeTeclado): number {
  return estado.resultado ?? evaluarExpresion(estado.expresion) ?? 0;
}

/** Records an outcome: a value becomes the result and the tape's first entry; none is an error. */
export function anotarResultado<E extends EstadoDeTeclado>(
  estado: E,
  valor: number | null,
  detalle: string,
  porcentaje: boolean,
): E {
  if (valor === null) return { ...estado, error: true };
  return {
    ...estado,
    error: false,
    resultado: valor,
    cinta: [{ valor, detalle, porcentaje }, ...estado.cinta].slice(0, LARGO_DE_CINTA),
  };
}

// The text that "±" and "%" work on: the expression, or the shown result when it is empty.
const fuente = (e: EstadoDeTeclado) => e.expresion || textoDeNumero(e.resultado ?? 0);

function cambiarSigno(texto: string): string {
  const negativo = texto.match(NEGATIVO_FINAL);
  if (negativo) return texto.slice(0, negativo.index) + negativo[1];
  const numero = texto.match(NUMERO_FINAL);
  if (numero) return `${texto.slice(0, numero.index)}(-${numero[0]})`;
  return texto;
}

function porcentaje<E extends EstadoDeTeclado>(e: E): E {
  const texto = fuente(e);
  const numero = texto.match(NUMERO_FINAL);
  if (!numero) return e;
  const previo = texto.slice(0, numero.index);
  let factor: number | null = 1;
  if (previo.endsWith('+') || previo.endsWith('-')) factor = evaluarExpresion(previo.slice(0, -1));
  if (factor === null) return { ...e, error: true };
  return {
    ...e,
    expresion: previo + textoDeNumero((Number(numero[0]) * factor) / 100),
    resultado: null,
  };
}

/** One keypad key (or its keyboard form). */
export function pulsarTecla<E extends EstadoDeTeclado>(anterior: E, tecla: Tecla): E {
  const e = { ...anterior, error: false };
  switch (tecla) {
    case 'AC':
      return { ...e, expresion: '', resultado: null };
    case '=': {
      const origen = fuente(e);
      return anotarResultado(e, evaluarExpresion(origen), origen, false);
    }
    case 'Backspace':
      return { ...e, expresion: e.expresion.slice(0, -1), resultado: null };
    case '±':
      return { ...e, expresion: cambiarSigno(fuente(e)), resultado: null };
    case '%':
      return porcentaje(e);
    case '+':
    case '-':
    case '*':
    case '/': {
      const origen = e.resultado !== null ? textoDeNumero(e.resultado) : e.expresion;
      const final = origen.slice(-1);
      const base = final !== '' && OPERADORES.includes(final) ? origen.slice(0, -1) : origen;
      return { ...e, expresion: base + tecla, resultado: null };
    }
    default: {
      const previa = e.resultado !== null ? '' : e.expresion;
      if (tecla === '.' && /\.\d*$/.test(previa)) {
        return { ...e, expresion: previa, resultado: null };
      }
      return { ...e, expresion: (previa + tecla).slice(0, LARGO_DE_EXPRESION), resultado: null };
    }
  }
}

/** The memory keys; they leave the error flag alone unless a sum overflows. */
export function pulsarMemoria<E extends EstadoDeTeclado>(e: E, tecla: TeclaDeMemoria): E {
  switch (tecla) {
    case 'MC':
      return { ...e, memoria: 0 };
    case 'MR':
      return { ...e, expresion: textoDeNumero(e.memoria), resultado: null };
    default: {
      const suma = e.memoria + (tecla === 'M+' ? valorActual(e) : -valorActual(e));
      return Number.isFinite(suma) ? { ...e, memoria: suma } : { ...e, error: true };
    }
  }
}
