// jsdom has no layout and no ResizeObserver: this stand-in keeps the observed elements, and a
// test tells it when their sizes changed.
type Llamada = ResizeObserverCallback;

const observadores = new Set<ObservadorDeTamanoFalso>();

class ObservadorDeTamanoFalso {
  readonly elementos = new Set<Element>();
  constructor(private readonly alCambiar: Llamada) {}
  observe(elemento: Element) {
    this.elementos.add(elemento);
    observadores.add(this);
  }
  unobserve(elemento: Element) {
    this.elementos.delete(elemento);
  }
  disconnect() {
    this.elementos.clear();
    observadores.delete(this);
  }
  avisar() {
    this.alCambiar([], this as unknown as ResizeObserver);
  }
}

/** Installs the stand-in where the environment has none. */
export function instalarObservadorDeTamano(): void {
  if (typeof globalThis.ResizeObserver === 'undefined') {
    globalThis.ResizeObserver = ObservadorDeTamanoFalso as unknown as typeof ResizeObserver;
  }
}

/** Tells every observer of `elemento` that its size changed. */
export function cambiarTamano(elemento: Element): void {
  for (const observador of [...observadores])
    if (observador.elementos.has(elemento)) observador.avisar();
}

/** How many observers watch `elemento` now. */
export function observadoresDe(elemento: Element): number {
  return [...observadores].filter((o) => o.elementos.has(elemento)).length;
}

instalarObservadorDeTamano();
