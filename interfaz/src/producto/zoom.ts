// The zoom steps and the automatic product zoom, and which keys change a zoom.
import type { TeclaPulsada } from '../marco/atajos';

export const pasosDeZoomProductos: readonly number[] = [
  0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2,
];
export const pasosDeZoomUi: readonly number[] = [0.7, 0.8, 0.9, 1, 1.1, 1.25, 1.5];

/** The automatic product zoom is worked out again this long after the last window resize. */
export const ESPERA_DE_ZOOM_AUTOMATICO_MS = 120;

/** Products are drawn for a window this wide; a narrower one shrinks them, down to 0.67. */
const ANCHO_DE_REFERENCIA = 1280;
const TOLERANCIA = 0.000000001;

export type Direccion = 'mas' | 'menos';

/**
 * The product zoom that fits a window `ancho` page units wide at interface zoom `zoomUi`: in
 * steps of 0.05, between 0.67 and 1.
 */
export function zoomAutomatico(ancho: number, zoomUi: number): number {
  if (!Number.isFinite(ancho) || ancho <= 0) return 1;
  const factor = Number.isFinite(zoomUi) && zoomUi > 0 ? zoomUi : 1;
  // Counted in twentieths, so that a half lands exactly on .5 and goes up.
  const veintavos = (ancho * factor * 20) / ANCHO_DE_REFERENCIA;
  const redondeado = Number((Math.floor(veintavos + 0.5) / 20).toFixed(2));
  return Math.min(1, Math.max(0.67, redondeado));
}

/** The next step up or down from `actual`, which need not be a step itself; stays at the ends. */
export function pasoDeZoom(pasos: readonly number[], actual: number, direccion: Direccion): number {
  if (direccion === 'mas')
    return pasos.find((paso) => paso > actual + TOLERANCIA) ?? pasos[pasos.length - 1];
  const menores = pasos.filter((paso) => paso < actual - TOLERANCIA);
  return menores.length > 0 ? menores[menores.length - 1] : pasos[0];
}

export type TeclaDeZoom = Direccion | 'cero';

/** Ctrl (or Meta) without Alt, Shift free: "+"/"=" up, "-"/"_" down, "0" back to the default. */
export function teclaDeZoom(tecla: TeclaPulsada): TeclaDeZoom | null {
  if (!(tecla.ctrlKey || tecla.metaKey) || tecla.altKey) return null;
  if (tecla.key === '+' || tecla.key === '=') return 'mas';
  if (tecla.key === '-' || tecla.key === '_') return 'menos';
  if (tecla.key === '0') return 'cero';
  return null;
}
