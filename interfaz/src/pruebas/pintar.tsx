// Draws a React tree into the test document and removes it again.
import { act, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Pintado {
  contenedor: HTMLElement;
  quitar(): Promise<void>;
}

export async function pintar(arbol: ReactNode): Promise<Pintado> {
  const contenedor = document.createElement('div');
  document.body.appendChild(contenedor);
  let raiz: Root;
  await act(async () => {
    raiz = createRoot(contenedor);
    raiz.render(arbol);
  });
  return {
    contenedor,
    async quitar() {
      await act(async () => raiz.unmount());
      contenedor.remove();
    },
  };
}

/** A media query list for "(prefers-color-scheme: dark)" whose answer the test changes. */
export function sistemaOscuroFalso(inicial: boolean) {
  const oyentes = new Set<() => void>();
  const consulta = {
    matches: inicial,
    media: '(prefers-color-scheme: dark)',
    addEventListener: (_tipo: string, oyente: () => void) => oyentes.add(oyente),
    removeEventListener: (_tipo: string, oyente: () => void) => oyentes.delete(oyente),
  };
  window.matchMedia = (() => consulta) as unknown as typeof window.matchMedia;
  return {
    cambiar(oscuro: boolean) {
      consulta.matches = oscuro;
      for (const oyente of oyentes) oyente();
    },
  };
}
