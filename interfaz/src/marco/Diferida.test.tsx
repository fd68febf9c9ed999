import { act, Component, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { describe, expect, it } from 'vitest';
import { pintar } from '../pruebas/pintar';
import { Diferida, type ModuloDePantalla } from './Diferida';

class Atrapa extends Component<{ children: ReactNode }, { error: string | null }> {
  state = { error: null as string | null };
  static getDerivedStateFromError(error: unknown) {
    return { error: String(error) };
  }
  render() {
    return this.state.error ?? this.props.children;
  }
}

function aMano() {
  let soltar: (m: ModuloDePantalla) => void = () => {};
  let fallar: (e: unknown) => void = () => {};
  const promesa = new Promise<ModuloDePantalla>((si, no) => {
    soltar = si;
    fallar = no;
  });
  return {
    cargar: () => promesa,
    soltar: (m: ModuloDePantalla) => soltar(m),
    fallar: (e: unknown) => fallar(e),
  };
}

describe('pantalla diferida', () => {
  it('muestra el sustituto hasta que llega el módulo, y después la pantalla al momento', async () => {
    const modulo = aMano();
    const primera = await pintar(<Diferida cargar={modulo.cargar} mientras="cargando" />);
    expect(primera.contenedor.textContent).toBe('cargando');
    await act(async () => modulo.soltar({ default: () => 'pantalla' }));
    expect(primera.contenedor.textContent).toBe('pantalla');
    await primera.quitar();

    // Shown again later, the module already loaded: no stand-in at all.
    const segunda = await pintar(<Diferida cargar={modulo.cargar} mientras="cargando" />);
    expect(segunda.contenedor.textContent).toBe('pantalla');
    await segunda.quitar();
  });

  it('en el mismo sitio, otra pantalla sustituye a la que había', async () => {
    const bloqueo = aMano();
    const panel = aMano();
    const contenedor = document.createElement('div');
    const raiz = createRoot(contenedor);
    await act(async () => raiz.render(<Diferida cargar={bloqueo.cargar} mientras="cargando" />));
    await act(async () => bloqueo.soltar({ default: () => 'bloqueo' }));
    expect(contenedor.textContent).toBe('bloqueo');
    await act(async () => raiz.render(<Diferida cargar={panel.cargar} mientras="cargando" />));
    expect(contenedor.textContent).toBe('cargando');
    await act(async () => panel.soltar({ default: () => 'panel' }));
    expect(contenedor.textContent).toBe('panel');
    await act(async () => raiz.unmount());
  });

  it('un módulo que no carga llega al límite de errores de la página', async () => {
    const modulo = aMano();
    const pintado = await pintar(
      <Atrapa>
        <Diferida cargar={modulo.cargar} mientras="cargando" />
      </Atrapa>,
    );
    await act(async () => modulo.fallar(new Error('sin red')));
    expect(pintado.contenedor.textContent).toBe('Error: sin red');
    await pintado.quitar();
  });
});
