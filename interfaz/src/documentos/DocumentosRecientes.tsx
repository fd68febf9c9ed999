import { useEffect, useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { FileText, FolderOpen, X } from 'lucide-react';
import { Dialogo } from '../dialogo/Dialogo';
import { useInterfaz } from '../estado/interfaz';
import { invocar, type ResultadoDe } from '../puente';
import { useAvisoDeDescarga } from './avisoDeDescarga';

const cerrar = () => useInterfaz.getState().abrirDocumentos(false);
const ICONO =
  'grid size-8 shrink-0 place-items-center rounded-md text-muted transition-colors hover:bg-hover hover:text-fg';

/** The files downloaded in this run, to open or to find in their folder. */
export default function DocumentosRecientes() {
  const { t } = useTranslation();
  const titulo = useId();
  const revision = useAvisoDeDescarga((s) => s.revision);
  const [lista, fijarLista] = useState<ResultadoDe<'documentos_recientes'>>([]);

  // Asked at every opening and after every finished download while open.
  useEffect(() => {
    let vigente = true;
    invocar('documentos_recientes', {}).then(
      (respuesta) => vigente && fijarLista(Array.isArray(respuesta) ? respuesta : []),
      () => vigente && fijarLista([]),
    );
    return () => {
      vigente = false;
    };
  }, [revision]);

  return (
    <Dialogo
      aria-labelledby={titulo}
      alCerrar={cerrar}
      posicion="items-start pt-[15vh]"
      caja="max-h-[75vh] max-w-[32rem]"
    >
      <header className="flex items-center gap-2 border-b border-line px-4 py-3">
        <FileText className="size-4 text-muted" aria-hidden="true" />
        <h2 id={titulo} className="min-w-0 flex-1 font-semibold">
          {t('documentos.titulo')}
        </h2>
        <button type="button" aria-label={t('ajustes.cerrar')} className={ICONO} onClick={cerrar}>
          <X className="size-4" aria-hidden="true" />
        </button>
      </header>
      <div className="max-h-80 overflow-y-auto p-2">
        {lista.length === 0 ? (
          <p className="px-3 py-6 text-center text-sm text-muted">{t('documentos.vacio')}</p>
        ) : (
          <ul className="flex flex-col">
            {lista.map((documento) => (
              <li
                key={documento.id}
                className="flex items-center gap-2 rounded-md px-2 hover:bg-hover"
              >
                <FileText className="size-4 shrink-0 text-muted" aria-hidden="true" />
                <button
                  type="button"
                  title={documento.nombre}
                  className="min-w-0 flex-1 truncate py-2 text-left text-sm"
                  onClick={() =>
                    void invocar('abrir_documento', { id: documento.id }).catch(() => {})
                  }
                >
                  {documento.nombre}
                </button>
                <button
                  type="button"
                  aria-label={t('documentos.mostrar')}
                  title={t('documentos.mostrar')}
                  className={ICONO}
                  onClick={() =>
                    void invocar('mostrar_documento', { id: documento.id }).catch(() => {})
                  }
                >
                  <FolderOpen className="size-4" aria-hidden="true" />
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
    </Dialogo>
  );
}
