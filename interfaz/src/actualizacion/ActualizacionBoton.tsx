// The top bar's update button: hidden until an update is found, busy while it downloads or
// installs, then "restart to update", or the failure with its reason; a press installs.
import { useTranslation } from 'react-i18next';
import { CircleArrowUp, LoaderCircle, TriangleAlert } from 'lucide-react';
import { useActualizacion, type AlmacenDeActualizacion } from './actualizacion';

type Traducir = (clave: string, valores?: Record<string, string>) => string;

export function textoDelBoton(
  estado: Pick<AlmacenDeActualizacion, 'fase' | 'version' | 'motivo'>,
  t: Traducir,
): string {
  const version = estado.version ?? '';
  switch (estado.fase) {
    case 'disponible':
    case 'descargando':
      return t('actualizacion.descargando', { version });
    case 'lista':
      return t('actualizacion.lista', { version });
    case 'reiniciando':
      return t('actualizacion.reiniciar');
    case 'fallo':
      return t('actualizacion.fallo', {
        motivo: t(`actualizacion.motivo.${estado.motivo ?? 'otro'}`),
      });
    default:
      return '';
  }
}

const BASE = 'flex h-8 min-w-0 max-w-[28rem] shrink items-center gap-1.5 rounded-md px-2 text-sm';

export default function ActualizacionBoton() {
  const { t } = useTranslation();
  const fase = useActualizacion((s) => s.fase);
  const version = useActualizacion((s) => s.version);
  const motivo = useActualizacion((s) => s.motivo);
  if (fase === 'nada') return null;

  const ocupado = fase === 'disponible' || fase === 'descargando' || fase === 'reiniciando';
  const texto = textoDelBoton({ fase, version, motivo }, t);
  const ayuda = fase === 'fallo' ? t('actualizacion.falloAyuda') : texto;
  const aspecto =
    fase === 'lista'
      ? 'bg-brand-fill text-brand-fg hover:opacity-90'
      : fase === 'fallo'
        ? 'border border-warn text-warn hover:bg-hover'
        : 'border border-line bg-card text-muted';

  return (
    <button
      type="button"
      disabled={ocupado}
      aria-busy={ocupado}
      title={ayuda}
      onClick={() => void useActualizacion.getState().instalar()}
      className={`${BASE} ${aspecto} disabled:cursor-default`}
      data-fase={fase}
    >
      {ocupado && <LoaderCircle className="size-4 shrink-0 animate-spin" aria-hidden="true" />}
      {fase === 'lista' && <CircleArrowUp className="size-4 shrink-0" aria-hidden="true" />}
      {fase === 'fallo' && <TriangleAlert className="size-4 shrink-0" aria-hidden="true" />}
      <span className="min-w-0 truncate">{texto}</span>
    </button>
  );
}
