// Where the product view goes: the reserved element's rectangle in physical pixels, followed as
// the layout changes.
import type { Zona } from '../registros';

/** The element's rectangle in page units times the device pixel ratio (1 when none); fractions stay. */
export function medirZona(elemento: Element, ratio: number = window.devicePixelRatio): Zona {
  const escala = Number.isFinite(ratio) && ratio > 0 ? ratio : 1;
  const caja = elemento.getBoundingClientRect();
  return {
    x: caja.left * escala,
    y: caja.top * escala,
    ancho: caja.width * escala,
    alto: caja.height * escala,
  };
}

const textoDeZona = (zona: Zona) => JSON.stringify([zona.x, zona.y, zona.ancho, zona.alto]);

export interface SeguimientoDeZona {
  /** Measures now and holds the result as the last reported zone. */
  medir(): Zona;
  parar(): void;
}

/**
 * Follows the element's size and the window's: every request is checked in the next display
 * frame (requests before it merge into it), and `alMover` gets the zone only when it differs
 * from the last one reported.
 */
export function seguirZona(elemento: Element, alMover: (zona: Zona) => void): SeguimientoDeZona {
  let ultima = '';
  let fotograma: number | null = null;

  const medir = () => {
    const zona = medirZona(elemento);
    ultima = textoDeZona(zona);
    return zona;
  };
  const comprobar = () => {
    fotograma = null;
    const zona = medirZona(elemento);
    const texto = textoDeZona(zona);
    if (texto === ultima) return;
    ultima = texto;
    alMover(zona);
  };
  const pedir = () => {
    if (fotograma === null) fotograma = requestAnimationFrame(comprobar);
  };

  medir();
  const observador = new ResizeObserver(pedir);
  observador.observe(elemento);
  window.addEventListener('resize', pedir);
  return {
    medir,
    parar() {
      if (fotograma !== null) cancelAnimationFrame(fotograma);
      fotograma = null;
      observador.disconnect();
      window.removeEventListener('resize', pedir);
    },
  };
}
