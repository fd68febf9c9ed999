// PLACEHOLDER (unread-mail count): wraps the whole app page; the product host fills it in.
import type { ReactNode } from 'react';

export function ProveedorDeNoLeidos({ children }: { children: ReactNode }) {
  return children;
}
