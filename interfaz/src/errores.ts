/**
 * The error kind of a rejected command call: the `kind` of an `ErrorApp` record, "interno" for
 * anything else (plain texts, refusals of the grants, a missing bridge). Screens decide by this
 * kind (the session's by `tipoDeErrorDeSesion`); the record's `message` is never shown.
 */
export function tipoDeError(rechazo: unknown): string {
  if (rechazo !== null && typeof rechazo === 'object' && 'kind' in rechazo) {
    return String((rechazo as { kind: unknown }).kind);
  }
  return 'interno';
}

/** The kinds of a failure of the secret store, which the session is kept in. */
export const FALLOS_DEL_LLAVERO: ReadonlySet<string> = new Set(['llavero', 'llaveroCerrado']);

/**
 * The session's kind for each `cause` that the native side gives an "interno" failure of this
 * desktop: "llavero" when no secret store answers, so no sign-in can last until one is started;
 * "llaveroCerrado" when the store answered and did not do it (locked, its prompt to unlock
 * dismissed, or refusing), which unlocking it and trying again mends; "navegador" when the
 * default browser could not be opened for the sign-in.
 */
const TIPO_POR_CAUSA: Readonly<Record<string, string>> = {
  sin_almacen: 'llavero',
  almacen_cerrado: 'llaveroCerrado',
  navegador: 'navegador',
};

/** The kind of a rejected session step, with a failure of this desktop told apart by its cause. */
export function tipoDeErrorDeSesion(rechazo: unknown): string {
  const tipo = tipoDeError(rechazo);
  const causa = (rechazo as { cause?: unknown } | null)?.cause;
  if (tipo === 'interno' && typeof causa === 'string' && Object.hasOwn(TIPO_POR_CAUSA, causa))
    return TIPO_POR_CAUSA[causa];
  return tipo;
}
