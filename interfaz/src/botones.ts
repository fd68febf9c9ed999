// Class lists that several screens give their buttons and key hints, so they look alike.

/** The main action of a screen, filled with the brand colour. */
export const BOTON_DE_MARCA =
  'inline-flex h-10 items-center justify-center gap-2 rounded-lg bg-brand-fill px-5 font-medium text-brand-fg shadow-sm transition hover:brightness-110 disabled:cursor-default disabled:opacity-80 disabled:hover:brightness-100';

/** A secondary action that reads like a link. */
export const BOTON_ENLACE =
  'rounded text-sm text-muted underline-offset-4 transition-colors hover:text-fg hover:underline';

/** A bordered, quiet button on a card. */
export const BOTON_DISCRETO =
  'inline-flex h-8 items-center gap-1.5 rounded-md border border-line bg-card px-3 text-sm font-medium transition-colors hover:bg-hover';

/** A keyboard key hint. */
export const TECLA =
  'rounded border border-line bg-card px-1.5 font-sans text-[11px] leading-5 text-faint';
