// PLACEHOLDER (unread-mail badge of a product): the product host fills it in with the count of
// the unread-mail provider; until then it shows nothing.
import type { Producto } from '../registros';

export function InsigniaDeNoLeidos(_props: { producto: Producto; id?: string }) {
  return null;
}
