import type { ReactNode } from 'react';
import { LazyMotion, MotionConfig } from 'motion/react';

const funciones = () => import('./funcionesMotion').then((modulo) => modulo.default);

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
