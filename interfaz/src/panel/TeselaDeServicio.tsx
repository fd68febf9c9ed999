import type { LucideIcon } from 'lucide-react';
import { coloresDeTono } from './servicios';

const TAMANOS = {
  sm: 'size-7 rounded-md [&>svg]:size-4',
  md: 'size-10 rounded-lg [&>svg]:size-5',
} as const;

/** A service's icon on its hue tile; `apagada` shows it at half saturation. */
export function TeselaDeServicio({
  tono,
  icono: Icono,
  tamano = 'md',
  apagada = false,
}: {
  tono: number;
  icono: LucideIcon;
  tamano?: keyof typeof TAMANOS;
  apagada?: boolean;
}) {
  const { tile } = coloresDeTono(tono);
  return (
    <span
      aria-hidden="true"
      className={`grid shrink-0 place-items-center ${TAMANOS[tamano]}`}
      style={{
        background: tile.fondo,
        color: tile.frente,
        filter: apagada ? 'saturate(0.5)' : undefined,
      }}
    >
      <Icono />
    </span>
  );
}
