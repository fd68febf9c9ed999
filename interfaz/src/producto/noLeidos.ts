import { createContext, useContext } from 'react';
import { escuchar, invocar, type Desescuchar } from '../puente';

/** The count of a report, for this address only: another address, or no report, gives null. */
export function totalPara(informe: unknown, correo: string): number | null {
  if (informe === null || typeof informe !== 'object') return null;
  const { correo: de, total } = informe as { correo?: unknown; total?: unknown };
  return de === correo && typeof total === 'number' ? total : null;
}

/**
 * Watches the unread count of one address: the "correo-no-leidos" events, and one answer of
 * `correo_no_leidos` that counts only while no event has come. The answer stops it: no report
 * after that, and the listener goes, also when its registration completes later.
 */
export function suscribirNoLeidos(
  correo: string,
  informar: (total: number | null) => void,
): () => void {
  let parado = false;
  let llegoUnEvento = false;
  let quitar: Desescuchar | null = null;
  const informarSiNoHayEvento = (total: number | null) => {
    if (!parado && !llegoUnEvento) informar(total);
  };

  void (async () => {
    try {
      const desescuchar = await escuchar('correo-no-leidos', (carga) => {
        if (parado) return;
        llegoUnEvento = true;
        informar(totalPara(carga, correo));
      });
      if (parado) {
        desescuchar();
        return;
      }
      quitar = desescuchar;
    } catch {
      informarSiNoHayEvento(null);
    }
    try {
      informarSiNoHayEvento(totalPara(await invocar('correo_no_leidos', {}), correo));
    } catch {
      informarSiNoHayEvento(null);
    }
  })();

  return () => {
    parado = true;
    quitar?.();
    quitar = null;
  };
}

export const ContextoDeNoLeidos = createContext<number | null>(null);

/** The unread count of the signed-in person's mail, or null. */
export function useNoLeidos(): number | null {
  return useContext(ContextoDeNoLeidos);
}
