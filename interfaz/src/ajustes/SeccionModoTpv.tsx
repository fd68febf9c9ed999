import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CircleHelp } from 'lucide-react';
import { useProductos } from '../estado/productos';
import { clasificarServicio } from '../panel/servicios';
import { invocar } from '../puente';
import { Seccion } from './Elecciones';

interface EstadoTpv {
  activo: boolean;
  disponible: boolean;
}

/**
 * Register mode for this device. Asked once per opening; offered only to someone with an
 * invoicing product, and to a device that can use it or has it on (so it can be turned off).
 */
export function SeccionModoTpv() {
  const { t } = useTranslation();
  const conFacturacion = useProductos((s) =>
    s.lista.some((p) => clasificarServicio(p) === 'facturacion'),
  );
  const [tpv, fijarTpv] = useState<EstadoTpv | null>(null);
  const [ayuda, fijarAyuda] = useState(false);
  const [error, fijarError] = useState(false);

  useEffect(() => {
    let vigente = true;
    invocar('modo_tpv_estado', {}).then(
      (respuesta) => vigente && fijarTpv(respuesta),
      () => {},
    );
    return () => {
      vigente = false;
    };
  }, []);

  if (!conFacturacion || !tpv || !(tpv.disponible || tpv.activo)) return null;

  const alternar = () => {
    fijarError(false);
    const activar = !tpv.activo;
    invocar('modo_tpv_fijar', { activar }).then(
      () => fijarTpv((previo) => previo && { ...previo, activo: activar }),
      () => fijarError(true),
    );
  };

  return (
    <Seccion titulo={t('ajustes.modoTpv.titulo')} ayuda={t('ajustes.modoTpv.descripcion')}>
      {() => (
        <>
          <div className="flex items-center gap-2">
            <button
              type="button"
              role="switch"
              aria-checked={tpv.activo}
              className="inline-flex h-8 items-center gap-2 rounded-md border border-line bg-card px-2 text-sm transition-colors hover:bg-hover"
              onClick={alternar}
            >
              <span
                className={`flex h-4 w-7 rounded-full p-0.5 transition-colors ${tpv.activo ? 'justify-end bg-brand-fill' : 'bg-line'}`}
              >
                <span className="size-3 rounded-full bg-white shadow" />
              </span>
              {t(tpv.activo ? 'ajustes.modoTpv.activado' : 'ajustes.modoTpv.desactivado')}
            </button>
            <button
              type="button"
              aria-label={t('ajustes.modoTpv.verAyuda')}
              title={t('ajustes.modoTpv.verAyuda')}
              aria-expanded={ayuda}
              className="grid size-8 place-items-center rounded-md text-muted transition-colors hover:bg-hover hover:text-fg"
              onClick={() => fijarAyuda((v) => !v)}
            >
              <CircleHelp className="size-4" aria-hidden="true" />
            </button>
          </div>
          {ayuda && (
            <div className="flex flex-col gap-1.5 text-xs text-muted">
              <p>{t('ajustes.modoTpv.ayuda')}</p>
              <p>{t('ajustes.modoTpv.ayudaImpresora')}</p>
            </div>
          )}
          {error && (
            <p role="alert" className="text-xs text-bad">
              {t('ajustes.modoTpv.error')}
            </p>
          )}
        </>
      )}
    </Seccion>
  );
}
