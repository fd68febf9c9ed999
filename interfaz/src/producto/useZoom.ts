import { useEffect } from 'react';
import { useLocation } from 'react-router';
import { useAjustes } from '../estado/ajustes';
import { fijarZoomDeVista, invocar } from '../puente';
import { esRutaDeProducto } from './rutaDeProducto';
import {
  ESPERA_DE_ZOOM_AUTOMATICO_MS,
  pasoDeZoom,
  pasosDeZoomProductos,
  pasosDeZoomUi,
  teclaDeZoom,
  zoomAutomatico,
} from './zoom';

function aplicarZoomDeProductos(zoomProductos: number | null, zoomUi: number): void {
  const zoom = zoomProductos ?? zoomAutomatico(window.innerWidth, zoomUi);
  useAjustes.getState().fijarZoomEfectivo(zoom);
  invocar('zoom_producto', { zoom }).catch(() => {});
}

/**
 * The interface zoom of the main web view and the product zoom of every product view, for the
 * whole page life, with their keys: on a product route they change the product zoom, elsewhere
 * the interface zoom.
 */
export function useZoom(): void {
  const zoomUi = useAjustes((s) => s.zoomUi);
  const zoomProductos = useAjustes((s) => s.zoomProductos);
  const enProducto = esRutaDeProducto(useLocation().pathname);

  useEffect(() => {
    fijarZoomDeVista(zoomUi).catch(() => {});
  }, [zoomUi]);

  useEffect(() => {
    aplicarZoomDeProductos(zoomProductos, zoomUi);
    if (zoomProductos !== null) return undefined;
    // Automatic: it follows the window's width once a burst of resizes has settled.
    let temporizador: ReturnType<typeof setTimeout> | null = null;
    const alRedimensionar = () => {
      if (temporizador !== null) clearTimeout(temporizador);
      temporizador = setTimeout(
        () => aplicarZoomDeProductos(null, zoomUi),
        ESPERA_DE_ZOOM_AUTOMATICO_MS,
      );
    };
    window.addEventListener('resize', alRedimensionar);
    return () => {
      window.removeEventListener('resize', alRedimensionar);
      if (temporizador !== null) clearTimeout(temporizador);
    };
  }, [zoomProductos, zoomUi]);

  useEffect(() => {
    const alPulsar = (evento: KeyboardEvent) => {
      const tecla = teclaDeZoom(evento);
      if (tecla === null) return;
      evento.preventDefault();
      const { zoomUi: ui, zoomEfectivo, cambiar } = useAjustes.getState();
      if (enProducto) {
        cambiar({
          zoomProductos:
            tecla === 'cero' ? null : pasoDeZoom(pasosDeZoomProductos, zoomEfectivo, tecla),
        });
      } else {
        cambiar({ zoomUi: tecla === 'cero' ? 1 : pasoDeZoom(pasosDeZoomUi, ui, tecla) });
      }
    };
    window.addEventListener('keydown', alPulsar);
    return () => window.removeEventListener('keydown', alPulsar);
  }, [enProducto]);
}
