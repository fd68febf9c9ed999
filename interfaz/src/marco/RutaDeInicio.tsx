import { useTranslation } from 'react-i18next';
import { LoaderCircle } from 'lucide-react';
import { PanelDeInicio } from '../panel/PanelDeInicio';
import { useSesion } from '../estado/sesion';
import { PantallaDeBienvenida } from '../sesion/PantallaDeBienvenida';
import { PantallaDeBloqueo } from '../sesion/PantallaDeBloqueo';

export function RutaDeInicio() {
  const { t } = useTranslation();
  const estado = useSesion((s) => s.estado);
  switch (estado) {
    case 'arrancando':
      return (
        <div role="status" aria-label={t('login.cargando')} className="grid h-full place-items-center">
          <LoaderCircle className="size-6 animate-spin text-faint" aria-hidden="true" />
        </div>
      );
    case 'bloqueada':
      return <PantallaDeBloqueo />;
    case 'dentro':
      return <PanelDeInicio />;
    default:
      return <PantallaDeBienvenida />;
  }
}
