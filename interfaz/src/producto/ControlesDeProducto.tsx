import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { ArrowLeft, Minus, Plus, RotateCw } from 'lucide-react';
import { useAjustes } from '../estado/ajustes';
import { invocar } from '../puente';
import { textoDeZoom } from './textoDeZoom';
import { pasoDeZoom, pasosDeZoomProductos, type Direccion } from './zoom';

const ICONO =
  'grid size-8 shrink-0 place-items-center rounded-md text-muted transition-colors hover:bg-hover hover:text-fg';

function BotonDeIcono({
  nombre,
  alPulsar,
  children,
}: {
  nombre: string;
  alPulsar(): void;
  children: ReactNode;
}) {
  return (
    <button type="button" aria-label={nombre} title={nombre} className={ICONO} onClick={alPulsar}>
      {children}
    </button>
  );
}

const paso = (direccion: Direccion) => {
  const { zoomEfectivo, cambiar } = useAjustes.getState();
  cambiar({ zoomProductos: pasoDeZoom(pasosDeZoomProductos, zoomEfectivo, direccion) });
};

/** Back, reload and the product zoom, in the top bar while a product route shows. */
export function ControlesDeProducto() {
  const { t } = useTranslation();
  const zoomEfectivo = useAjustes((s) => s.zoomEfectivo);
  return (
    <div className="flex shrink-0 items-center gap-0.5">
      <BotonDeIcono
        nombre={t('producto.atras')}
        alPulsar={() => void invocar('atras_producto', {}).catch(() => {})}
      >
        <ArrowLeft className="size-4" aria-hidden="true" />
      </BotonDeIcono>
      <BotonDeIcono
        nombre={t('producto.recargar')}
        alPulsar={() => void invocar('recargar_producto', {}).catch(() => {})}
      >
        <RotateCw className="size-4" aria-hidden="true" />
      </BotonDeIcono>
      <div
        role="group"
        aria-label={t('ajustes.zoomProductos.titulo')}
        className="ml-1 flex items-center rounded-md border border-line bg-card"
      >
        <BotonDeIcono nombre={t('ajustes.zoom.menos')} alPulsar={() => paso('menos')}>
          <Minus className="size-3.5" aria-hidden="true" />
        </BotonDeIcono>
        <button
          type="button"
          title={t('ajustes.zoom.auto')}
          className="h-8 min-w-12 px-1 text-xs text-muted tabular-nums transition-colors hover:bg-hover hover:text-fg"
          onClick={() => useAjustes.getState().cambiar({ zoomProductos: null })}
        >
          {textoDeZoom(zoomEfectivo)}
        </button>
        <BotonDeIcono nombre={t('ajustes.zoom.mas')} alPulsar={() => paso('mas')}>
          <Plus className="size-3.5" aria-hidden="true" />
        </BotonDeIcono>
      </div>
    </div>
  );
}
