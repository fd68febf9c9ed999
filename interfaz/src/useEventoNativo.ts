import { useEffect, useRef } from 'react';
import { escucharMientras } from './puente';

/**
 * Listens to a native event while the calling view is drawn (and `activo` holds). The listener
 * goes with the view; a registration that completes after that is undone at once.
 */
export function useEventoNativo(
  evento: string,
  alRecibir: (carga: unknown) => void,
  activo = true,
): void {
  const ultimo = useRef(alRecibir);
  useEffect(() => {
    ultimo.current = alRecibir;
  });
  useEffect(() => {
    if (!activo) return undefined;
    return escucharMientras(evento, (carga) => ultimo.current(carga));
  }, [evento, activo]);
}
