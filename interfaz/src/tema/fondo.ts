import { invocar } from '../puente';

/**
 * The window backdrop: where the system offers one, the page turns its canvas transparent
 * (`data-vibrancy` on the root element) and asks the native side for the material in the
 * matching variant. Calls are chained so that quick theme changes arrive in order, and the
 * command is sent only when the wanted state changes.
 */
export function crearAplicadorDeFondo(raiz: HTMLElement) {
  let tipo: Promise<string> | null = null;
  let aplicado: string | null = null;
  let cadena: Promise<void> = Promise.resolve();

  const tipoDeFondo = (): Promise<string> => {
    tipo ??= invocar('window_backdrop_kind', {}).then(
      (respuesta) => respuesta,
      () => 'none',
    );
    return tipo;
  };

  const paso = async (oscuro: boolean): Promise<void> => {
    const usable = (await tipoDeFondo()) !== 'none';
    if (usable) raiz.setAttribute('data-vibrancy', 'on');
    else raiz.removeAttribute('data-vibrancy');
    const deseado = usable ? `on-${oscuro ? 'oscuro' : 'claro'}` : 'off';
    if (deseado === aplicado) return;
    try {
      await invocar('window_set_backdrop', { enabled: usable, dark: oscuro });
      aplicado = deseado;
    } catch {
      raiz.removeAttribute('data-vibrancy');
      aplicado = null;
    }
  };

  return function aplicarFondo(oscuro: boolean): Promise<void> {
    cadena = cadena.then(() => paso(oscuro));
    return cadena;
  };
}

let porPagina: ((oscuro: boolean) => Promise<void>) | null = null;

/** The page's one backdrop chain. */
export function aplicarFondo(oscuro: boolean): Promise<void> {
  porPagina ??= crearAplicadorDeFondo(document.documentElement);
  return porPagina(oscuro);
}
