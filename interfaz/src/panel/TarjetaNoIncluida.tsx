import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ChevronDown, ExternalLink } from 'lucide-react';
import { BOTON_DISCRETO } from '../botones';
import { invocar } from '../puente';
import type { EntradaDeCatalogo } from './catalogo';
import { EtiquetasDeServicio } from './EtiquetasDeServicio';
import { clasificarServicio, esClaveDeServicio, servicioDeClase, tonoDeClave } from './servicios';
import { TeselaDeServicio } from './TeselaDeServicio';

/** A product of the suite that the workspace does not include; it opens to say how to get it. */
export function TarjetaNoIncluida({ entrada }: { entrada: EntradaDeCatalogo }) {
  const { t } = useTranslation();
  const [abierta, fijarAbierta] = useState(false);
  const { clave } = entrada;
  const esServicio = esClaveDeServicio(clave);
  const servicio = servicioDeClase(esServicio ? clave : clasificarServicio({ clave }));
  const tono = esServicio ? servicio.tono : tonoDeClave(clave);
  const titulo = entrada.nombre ?? t(`producto.nombre.${clave}`);
  const resumen = esServicio
    ? t(`escaparate.lineas.${clave}`)
    : (entrada.resumen ?? t('panel.productoGenerico'));

  return (
    <div className="rounded-xl border border-dashed border-fg/15 bg-card/60">
      <button
        type="button"
        aria-expanded={abierta}
        onClick={() => fijarAbierta((a) => !a)}
        className="flex w-full items-start gap-3 rounded-xl p-4 text-left transition-colors hover:bg-hover"
      >
        <TeselaDeServicio tono={tono} icono={servicio.icono} apagada />
        <span className="flex min-w-0 flex-1 flex-col gap-1">
          <span className="flex min-w-0 items-center gap-2">
            <span className="truncate font-medium">{titulo}</span>
            <span className="shrink-0 rounded-full border border-line px-1.5 text-[11px] leading-4 text-faint">
              {t('panel.noIncluido')}
            </span>
          </span>
          <span className="line-clamp-2 text-sm text-muted">{resumen}</span>
        </span>
        <ChevronDown
          className={`mt-0.5 size-4 shrink-0 text-faint transition-transform ${abierta ? 'rotate-180' : ''}`}
          aria-hidden="true"
        />
      </button>
      {abierta && (
        <div className="enter flex flex-col items-start gap-3 border-t border-line px-4 pt-3 pb-4">
          {esServicio && <EtiquetasDeServicio servicio={clave} />}
          <p className="text-sm text-muted">{t('panel.pideloAlAdmin')}</p>
          <button
            type="button"
            className={BOTON_DISCRETO}
            onClick={() => void invocar('ver_catalogo_en_la_web', {}).catch(() => {})}
          >
            {t('panel.verEnLaWeb')}
            <ExternalLink className="size-3.5" aria-hidden="true" />
          </button>
        </div>
      )}
    </div>
  );
}
