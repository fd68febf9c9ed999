import { useEffect, useState, type ReactNode } from 'react';
import { useProductos } from '../estado/productos';
import { useSesion } from '../estado/sesion';
import { clasificarServicio } from '../panel/servicios';
import { ContextoDeNoLeidos, suscribirNoLeidos } from './noLeidos';

/**
 * Holds the unread count around the whole app page: watched for the signed-in person's address
 * while the list holds a mail product, and valid only for the address it was reported for.
 */
export function ProveedorDeNoLeidos({ children }: { children: ReactNode }) {
  const correo = useSesion((s) => (s.estado === 'dentro' ? (s.persona?.email ?? null) : null));
  const hayCorreo = useProductos((s) => s.lista.some((p) => clasificarServicio(p) === 'correo'));
  const vigilado = hayCorreo ? correo : null;
  const [informe, fijarInforme] = useState<{ correo: string; total: number | null } | null>(null);

  useEffect(() => {
    if (vigilado === null) return undefined;
    return suscribirNoLeidos(vigilado, (total) => fijarInforme({ correo: vigilado, total }));
  }, [vigilado]);

  const total = informe !== null && informe.correo === vigilado ? informe.total : null;
  return <ContextoDeNoLeidos.Provider value={total}>{children}</ContextoDeNoLeidos.Provider>;
}
