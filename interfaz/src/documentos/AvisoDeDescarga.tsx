import { useTranslation } from 'react-i18next';
import { AlertCircle, Download, FolderOpen, X } from 'lucide-react';
import { entrada } from '../animacion/entrada';
import { useAvisoDeDescarga, type AvisoDescarga } from './avisoDeDescarga';

const ICONO =
  'grid size-6 shrink-0 place-items-center rounded text-muted transition-colors hover:bg-hover hover:text-fg';

export function textoDelAviso(
  aviso: AvisoDescarga,
  t: (clave: string, valores?: Record<string, string>) => string,
): string {
  if (aviso.bloqueada) return t('descargas.bloqueada', { nombre: aviso.nombre });
  if (!aviso.ok) return t('descargas.fallo');
  return t('descargas.hecha', { nombre: aviso.nombre });
}

/** The top bar's notice of the latest download. */
export function AvisoDeDescarga() {
  const { t } = useTranslation();
  const aviso = useAvisoDeDescarga((s) => s.aviso);
  if (!aviso) return null;
  const { cerrar, mostrar } = useAvisoDeDescarga.getState();
  const texto = textoDelAviso(aviso, t);
  return (
    <div
      key={`${aviso.nombre}|${aviso.ok}|${aviso.bloqueada}`}
      role="status"
      style={entrada({ desde: -4, duracion: 0.2 })}
      className="aparece flex h-8 max-w-[18rem] min-w-0 items-center gap-1.5 rounded-md border border-line bg-card pl-2 pr-1 text-sm"
    >
      {aviso.ok ? (
        <Download className="size-4 shrink-0 text-ok" aria-hidden="true" />
      ) : (
        <AlertCircle className="size-4 shrink-0 text-bad" aria-hidden="true" />
      )}
      <span className="min-w-0 flex-1 truncate" title={texto}>
        {texto}
      </span>
      {aviso.ok && (
        <button
          type="button"
          aria-label={t('descargas.mostrar')}
          title={t('descargas.mostrar')}
          className={ICONO}
          onClick={mostrar}
        >
          <FolderOpen className="size-3.5" aria-hidden="true" />
        </button>
      )}
      <button type="button" aria-label={t('ajustes.cerrar')} className={ICONO} onClick={cerrar}>
        <X className="size-3.5" aria-hidden="true" />
      </button>
    </div>
  );
}
