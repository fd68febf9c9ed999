import type { TFunction } from 'i18next';

/**
 * The welcome screen's message for the session store's `error`: the text of its kind (or of
 * its notice, naming the product), and the generic sign-in failure for a kind without a text.
 */
export function mensajeDeSesion(
  t: TFunction,
  error: string | null,
  detalle: string | null,
): string | null {
  if (error === null) return null;
  const generico = t('login.errores.interno');
  // A kind is one word; anything else could name another part of the key tree.
  if (!/^\w+$/.test(error)) return generico;
  return t(`login.errores.${error}`, { nombre: detalle ?? '', defaultValue: generico });
}
