// The keypad's arithmetic: a small recursive-descent parser, so that no typed text is ever run
// as script.

/** The shortest decimal text that reads back to the same number (exponent outside 1e-6..1e21). */
export function textoDeNumero(valor: number): string {
  return String(valor);
}

const FICHA = /\d*\.?\d+|[()+\-*/]/g;

/** The value of a keypad expression, or null when it is invalid or not finite. */
export function evaluarExpresion(expresion: string): number | null {
  const texto = expresion
    .replace(/,/g, '.')
    .replace(/×/g, '*')
    .replace(/÷/g, '/')
    .replace(/\s+/g, '');
  const fichas = texto.match(FICHA) ?? [];
  if (fichas.length === 0 || fichas.join('') !== texto) return null;
  let pos = 0;

  const factor = (): number | null => {
    const ficha = fichas[pos];
    if (ficha === undefined) return null;
    if (ficha === '(') {
      pos++;
      const dentro = suma();
      if (dentro === null || fichas[pos] !== ')') return null;
      pos++;
      return dentro;
    }
    if (ficha === '-') {
      pos++;
      const negado = factor();
      return negado === null ? null : -negado;
    }
    if (!/\d/.test(ficha)) return null;
    pos++;
    return Number(ficha);
  };

  const producto = (): number | null => {
    let valor = factor();
    while (valor !== null && (fichas[pos] === '*' || fichas[pos] === '/')) {
      const operador = fichas[pos++];
      const otro = factor();
      if (otro === null || (operador === '/' && otro === 0)) return null;
      valor = operador === '*' ? valor * otro : valor / otro;
    }
    return valor;
  };

  const suma = (): number | null => {
    let valor = producto();
    while (valor !== null && (fichas[pos] === '+' || fichas[pos] === '-')) {
      const operador = fichas[pos++];
      const otro = producto();
      if (otro === null) return null;
      valor = operador === '+' ? valor + otro : valor - otro;
    }
    return valor;
  };

  const valor = suma();
  if (valor === null || pos !== fichas.length || !Number.isFinite(valor)) return null;
  return valor;
}
