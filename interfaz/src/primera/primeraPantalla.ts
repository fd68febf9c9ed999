// The first screen as a still picture: the markup of the welcome screen and of the home panel's
// frame is written into the entry page when the interface is built, and the entry page's first
// script puts the one the session calls for on the window before the page's code has loaded.
// When the page's own screen has been drawn, it takes the picture's place in the same frame.

export type PrimeraPantalla = 'bienvenida' | 'panel';

interface Puesta {
  tipo: PrimeraPantalla;
  capa: HTMLElement;
  desde: number;
  /** Where a press on the picture landed: child positions from the layer down. */
  pulsado: number[] | null;
}

let puesta: Puesta | null = null;
let cerrada = false;

function camino(desde: Node, hasta: Node): number[] | null {
  const posiciones: number[] = [];
  let nodo: Node | null = hasta;
  while (nodo && nodo !== desde) {
    const padre: Node | null = nodo.parentNode;
    if (!padre) return null;
    posiciones.unshift(Array.prototype.indexOf.call(padre.childNodes, nodo));
    nodo = padre;
  }
  return nodo === desde ? posiciones : null;
}

function seguir(desde: Node, posiciones: readonly number[]): Node | null {
  let nodo: Node | null = desde;
  for (const posicion of posiciones) nodo = nodo?.childNodes[posicion] ?? null;
  return nodo;
}

/**
 * Shows a still first screen over the page until the page's own screen takes its place. Refused
 * once the page has drawn a screen of its own, so a late picture never covers a live screen.
 */
export function ponerPrimeraPantalla(tipo: PrimeraPantalla, contenido: DocumentFragment): boolean {
  if (cerrada || puesta) return false;
  const capa = document.createElement('div');
  capa.className = 'primera-pantalla';
  capa.dataset.primera = tipo;
  capa.append(contenido);
  const nueva: Puesta = { tipo, capa, desde: performance.now(), pulsado: null };
  // The picture has no handlers: a press on one of its buttons is kept and given to the same
  // button of the live screen when it comes.
  capa.addEventListener('click', (evento) => {
    const boton = evento.target instanceof Element ? evento.target.closest('button, a') : null;
    if (boton) nueva.pulsado = camino(capa, boton);
  });
  document.body.append(capa);
  // What the page draws meanwhile under the picture is neither reachable nor read out.
  const raiz = document.getElementById('root');
  raiz?.setAttribute('inert', '');
  raiz?.setAttribute('aria-hidden', 'true');
  puesta = nueva;
  return true;
}

/** The still screen shown now, if any. */
export function primeraPantallaPuesta(): PrimeraPantalla | null {
  return puesta?.tipo ?? null;
}

/**
 * How long the still screen has been shown, in seconds (0 without one): the live screen starts
 * its entry animations that far in, so that taking the picture's place shows no jump.
 */
export function tiempoDeLaPrimera(): number {
  return puesta ? (performance.now() - puesta.desde) / 1000 : 0;
}

/**
 * The page's own screen is drawn (or the page has another screen to show): the still one goes,
 * in the same frame, and a press made on it reaches the live screen's element at that place.
 * From now on no still screen is put.
 */
export function soltarPrimeraPantalla(): void {
  cerrada = true;
  if (!puesta) return;
  const { capa, pulsado } = puesta;
  puesta = null;
  capa.remove();
  const raiz = document.getElementById('root');
  raiz?.removeAttribute('inert');
  raiz?.removeAttribute('aria-hidden');
  if (pulsado && raiz) {
    const destino = seguir(raiz, pulsado);
    if (destino instanceof HTMLElement) queueMicrotask(() => destino.click());
  }
}
