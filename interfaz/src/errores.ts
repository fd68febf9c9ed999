/**
 * The error kind of a rejected command call: the `kind` of an `ErrorApp` record, "interno" for
 * anything else (plain texts, refusals of the grants, a missing bridge). Screens decide by this
 * kind alone; the record's `message` is never shown.
 */
export function tipoDeError(rechazo: unknown): string {
  if (rechazo !== null && typeof rechazo === 'object' && 'kind' in rechazo) {
    return String((rechazo as { kind: unknown }).kind);
  }
  return 'interno';
}
