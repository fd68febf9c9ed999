import type { ReactNode } from 'react';

/**
 * A modal box on a dimmed backdrop that covers the window. A press that starts on the backdrop
 * closes it; one that starts inside never does, wherever it ends.
 */
export function Dialogo({
  alCerrar,
  posicion,
  caja,
  children,
  ...etiqueta
}: {
  alCerrar(): void;
  /** Classes of the backdrop that place the box (its distance from the top). */
  posicion: string;
  /** Classes of the box (its width and height limits). */
  caja: string;
  children: ReactNode;
} & ({ 'aria-label': string } | { 'aria-labelledby': string })) {
  return (
    <div
      className={`fixed inset-0 z-50 flex justify-center bg-black/30 p-4 ${posicion}`}
      onMouseDown={(evento) => {
        if (evento.target === evento.currentTarget) alCerrar();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        {...etiqueta}
        className={`enter flex w-full flex-col overflow-hidden rounded-xl border border-line bg-popover text-fg shadow-xl ${caja}`}
      >
        {children}
      </div>
    </div>
  );
}
