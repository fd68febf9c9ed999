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

/** How the native side's message of a secret-store failure begins. */
const FALLO_DEL_LLAVERO = 'error interno: llavero: ';
/** How the store's description begins when no secret store answered at all. */
const SIN_ALMACEN = 'ningún almacén de secretos responde';

/** The kinds of a failure of the secret store, which the session is kept in. */
export const FALLOS_DEL_LLAVERO: ReadonlySet<string> = new Set(['llavero', 'llaveroCerrado']);

/**
 * The kind of a rejected session step, with a failure of the secret store told apart by its
 * cause: "llavero" when no store answers on this desktop, so no sign-in can last until one is
 * started; "llaveroCerrado" when the store answered and did not do it (locked, its prompt to
 * unlock dismissed, or refusing), which unlocking it and trying again mends.
 */
export function tipoDeErrorDeSesion(rechazo: unknown): string {
  const tipo = tipoDeError(rechazo);
  const mensaje = (rechazo as { message?: unknown } | null)?.message;
  if (tipo === 'interno' && typeof mensaje === 'string' && mensaje.startsWith(FALLO_DEL_LLAVERO))
    return mensaje.slice(FALLO_DEL_LLAVERO.length).startsWith(SIN_ALMACEN)
      ? 'llavero'
      : 'llaveroCerrado';
  return tipo;
}
