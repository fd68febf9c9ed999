// The business form's eight operations and the reading of its two fields.

export const OPERACIONES = [
  'iva',
  'base',
  'descuento',
  'importe',
  'margen',
  'recargo',
  'proporcion',
  'variacion',
] as const;
export type Operacion = (typeof OPERACIONES)[number];

/** The operations whose outcome is a percentage (shown with " %"). */
export const esPorcentual = (operacion: Operacion): boolean =>
  operacion === 'proporcion' || operacion === 'variacion';

/** A field's number: "5.", "0,5", "-3" and ".5" read; grouping marks do not. */
export function leerNumero(texto: string): number | null {
  const limpio = texto.trim().replace(',', '.');
  return /^[+-]?(\d+\.?\d*|\.\d+)$/.test(limpio) ? Number(limpio) : null;
}

const CALCULOS: Record<
  Operacion,
  { rechazo(a: number, b: number): boolean; valor(a: number, b: number): number }
> = {
  iva: { rechazo: (_a, b) => b < 0, valor: (a, b) => a * (1 + b / 100) },
  base: { rechazo: (_a, b) => b < 0, valor: (a, b) => a / (1 + b / 100) },
  descuento: { rechazo: (_a, b) => b < 0 || b > 100, valor: (a, b) => a * (1 - b / 100) },
  importe: { rechazo: (a, b) => b < 0 || b > a, valor: (a, b) => a - b },
  margen: { rechazo: (_a, b) => b < 0 || b >= 100, valor: (a, b) => a / (1 - b / 100) },
  recargo: { rechazo: (_a, b) => b < 0, valor: (a, b) => a * (1 + b / 100) },
  proporcion: { rechazo: (_a, b) => b === 0, valor: (a, b) => (a / b) * 100 },
  variacion: { rechazo: (a) => a === 0, valor: (a, b) => ((b - a) / Math.abs(a)) * 100 },
};

/** The outcome, or null when an input is not finite, the operation refuses them, or it overflows. */
export function calcularOperacion(operacion: Operacion, a: number, b: number): number | null {
  const calculo = CALCULOS[operacion];
  if (!Number.isFinite(a) || !Number.isFinite(b) || calculo.rechazo(a, b)) return null;
  const valor = calculo.valor(a, b);
  return Number.isFinite(valor) ? valor : null;
}
