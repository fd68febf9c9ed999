import { useSyncExternalStore, type ReactNode } from 'react';
import { LazyMotion, MotionConfig } from 'motion/react';

// Whether the animation code has arrived. Until it has, an element that the library would
// animate in is drawn at rest instead: its animation simply does not play.
let listas = false;
const oyentes = new Set<() => void>();

const funciones = () =>
  import('./funcionesMotion').then((modulo) => {
    listas = true;
    for (const oyente of oyentes) oyente();
    return modulo.default;
  });

function suscribir(oyente: () => void) {
  oyentes.add(oyente);
  return () => oyentes.delete(oyente);
}

/** True once the animation library's features have loaded; screens draw at rest until then. */
export function useAnimacionesListas(): boolean {
  return useSyncExternalStore(
    suscribir,
    () => listas,
    () => false,
  );
}

/** Animations follow the system's reduced-motion preference; their code loads on demand. */
export function Animaciones({ children }: { children: ReactNode }) {
  return (
    <MotionConfig reducedMotion="user">
      <LazyMotion features={funciones} strict>
        {children}
      </LazyMotion>
    </MotionConfig>
  );
}
