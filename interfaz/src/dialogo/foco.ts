// Keeping the keyboard inside a modal dialog.
import { useEffect, useRef, type RefObject } from 'react';

const ENFOCABLES =
  'button:not([disabled]), [href], input, select, textarea, [tabindex]:not([tabindex="-1"])';

/** The elements Tab visits inside the container, in document order. */
export function enfocables(contenedor: HTMLElement): HTMLElement[] {
  return [...contenedor.querySelectorAll<HTMLElement>(ENFOCABLES)];
}

/** Tab on the last element goes to the first, Shift+Tab on the first to the last. */
export function ciclarTab(evento: KeyboardEvent, contenedor: HTMLElement): void {
  if (evento.key !== 'Tab') return;
  const lista = enfocables(contenedor);
  if (lista.length === 0) return;
  const primero = lista[0];
  const ultimo = lista[lista.length - 1];
  const activo = document.activeElement;
  if (!evento.shiftKey && activo === ultimo) {
    evento.preventDefault();
    primero.focus();
  } else if (evento.shiftKey && activo === primero) {
    evento.preventDefault();
    ultimo.focus();
  }
}

/**
 * While mounted: focuses `inicial`, cycles Tab inside `contenedor`, calls `alEscapar` on Escape
 * anywhere in the window, and on removal gives the focus back to where it was.
 */
export function useFocoDeDialogo(
  contenedor: RefObject<HTMLElement | null>,
  inicial: RefObject<HTMLElement | null>,
  alEscapar: () => void,
): void {
  const escapar = useRef(alEscapar);
  escapar.current = alEscapar;
  useEffect(() => {
    const previo = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    inicial.current?.focus();
    const alTeclear = (evento: KeyboardEvent) => {
      if (evento.key === 'Escape') {
        escapar.current();
        return;
      }
      if (contenedor.current?.contains(document.activeElement))
        ciclarTab(evento, contenedor.current);
    };
    document.addEventListener('keydown', alTeclear);
    return () => {
      document.removeEventListener('keydown', alTeclear);
      previo?.focus();
    };
  }, [contenedor, inicial]);
}
