import { useTranslation } from 'react-i18next';
import { AlertCircle, X } from 'lucide-react';
import { entrada } from '../animacion/entrada';
import { useAvisoDeGuardado } from '../estado/avisoDeGuardado';

const TEXTO = { ajustes: 'guardado.ajustes', ultimoProducto: 'guardado.ultimoProducto' } as const;
const TEXTO_SOLO_LECTURA = {
  ajustes: 'guardado.ajustesSoloLectura',
  ultimoProducto: 'guardado.ultimoProductoSoloLectura',
} as const;

/** The top bar's notice of a save that failed. */
export function AvisoDeGuardado() {
  const { t } = useTranslation();
  const aviso = useAvisoDeGuardado((s) => s.aviso);
  const soloLectura = useAvisoDeGuardado((s) => s.soloLectura);
  if (!aviso) return null;
  const texto = t((soloLectura ? TEXTO_SOLO_LECTURA : TEXTO)[aviso]);
  return (
    <div
      key={aviso}
      role="alert"
      style={entrada({ desde: -4, duracion: 0.2 })}
      className="aparece flex h-8 max-w-[28rem] min-w-0 items-center gap-1.5 rounded-md border border-line bg-card pl-2 pr-1 text-sm"
    >
      <AlertCircle className="size-4 shrink-0 text-bad" aria-hidden="true" />
      <span className="min-w-0 flex-1 truncate" title={texto}>
        {texto}
      </span>
      <button
        type="button"
        aria-label={t('ajustes.cerrar')}
        className="grid size-6 shrink-0 place-items-center rounded text-muted transition-colors hover:bg-hover hover:text-fg"
        onClick={useAvisoDeGuardado.getState().cerrar}
      >
        <X className="size-3.5" aria-hidden="true" />
      </button>
    </div>
  );
}
