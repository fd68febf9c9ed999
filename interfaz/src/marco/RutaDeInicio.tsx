import { useTranslation } from 'react-i18next';
import { LoaderCircle } from 'lucide-react';
import { useSesion } from '../estado/sesion';
import { PantallaDeBienvenida } from '../sesion/PantallaDeBienvenida';
import { PantallaSinPanel } from '../sesion/PantallaSinPanel';
import { Diferida } from './Diferida';

// The first screen of a person who is not signed in comes with the layout; the others load
// when the session reaches them.
export const cargarPanel = () => import('../panel/PanelDeInicio');
const cargarBloqueo = () => import('../sesion/PantallaDeBloqueo');

function Cargando() {
  const { t } = useTranslation();
  return (
    <div role="status" aria-label={t('login.cargando')} className="grid h-full place-items-center">
      <LoaderCircle className="size-6 animate-spin text-faint" aria-hidden="true" />
    </div>
  );
}

export function RutaDeInicio() {
  const estado = useSesion((s) => s.estado);
  switch (estado) {
    case 'arrancando':
      return <Cargando />;
    case 'bloqueada':
      return <Diferida cargar={cargarBloqueo} mientras={<Cargando />} />;
    case 'dentro':
      return <Diferida cargar={cargarPanel} mientras={<Cargando />} />;
    case 'sinPanel':
      return <PantallaSinPanel />;
    default:
      return <PantallaDeBienvenida />;
  }
}
