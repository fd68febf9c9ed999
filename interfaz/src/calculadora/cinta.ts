// The tape of the last results, kept in the page's web storage so it outlives restarts.

export interface EntradaDeCinta {
  valor: number;
  detalle: string;
  porcentaje: boolean;
}

export const CLAVE_DE_CINTA = 'qrl.calculadora.cinta';
export const LARGO_DE_CINTA = 30;

const esEntrada = (e: unknown): e is EntradaDeCinta => {
  if (e === null || typeof e !== 'object' || Array.isArray(e)) return false;
  const { valor, detalle, porcentaje } = e as Record<string, unknown>;
  return (
    typeof detalle === 'string' &&
    detalle.length <= 500 &&
    typeof valor === 'number' &&
    Number.isFinite(valor) &&
    typeof porcentaje === 'boolean'
  );
};

/** The stored tape; anything unreadable gives an empty one and malformed entries are dropped. */
export function cargarCinta(almacen: Pick<Storage, 'getItem'> = localStorage): EntradaDeCinta[] {
  try {
    const texto = almacen.getItem(CLAVE_DE_CINTA);
    if (texto === null) return [];
    const lista: unknown = JSON.parse(texto);
    if (!Array.isArray(lista)) return [];
    return lista
      .filter(esEntrada)
      .slice(0, LARGO_DE_CINTA)
      .map(({ valor, detalle, porcentaje }) => ({ valor, detalle, porcentaje }));
  } catch {
    return [];
  }
}

/** Writes the tape; a storage that refuses is ignored (the tape then lives for this page only). */
export function guardarCinta(
  cinta: readonly EntradaDeCinta[],
  almacen: Pick<Storage, 'setItem'> = localStorage,
): void {
  try {
    almacen.setItem(CLAVE_DE_CINTA, JSON.stringify(cinta));
  } catch {
    // Nothing to show: the tape on screen is still right.
  }
}
