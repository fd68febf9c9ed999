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

/**
 * The kind of a rejected session step, with a failure of the secret store told apart as
 * "llavero": the session is kept there, so without it no sign-in can last, whatever the person
 * tries, and the welcome screen says so.
 */
export function tipoDeErrorDeSesion(rechazo: unknown): string {
  const tipo = tipoDeError(rechazo);
  const mensaje = (rechazo as { message?: unknown } | null)?.message;
  if (tipo === 'interno' && typeof mensaje === 'string' && mensaje.startsWith(FALLO_DEL_LLAVERO))
    return 'llavero';
  return tipo;
}
