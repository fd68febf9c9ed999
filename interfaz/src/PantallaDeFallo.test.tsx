import { afterEach, expect, it, vi } from 'vitest';
import { crearTraducciones } from './idioma';
import { PantallaDeFallo } from './PantallaDeFallo';
import { pintar, type Pintado } from './pruebas/pintar';

let pintado: Pintado | undefined;
afterEach(async () => pintado?.quitar());

function Rota(): never {
  throw new Error('vista rota');
}

it('un fallo al dibujar cambia la página por la pantalla de error y lo escribe en la consola', async () => {
  crearTraducciones('es', {
    es: {
      errorGeneral: {
        titulo: 'Algo ha fallado',
        cuerpo: 'La aplicación ha tenido un problema.',
        reiniciar: 'Reiniciar',
      },
    },
    en: {},
    ca: {},
  });
  const consola = vi.spyOn(console, 'error').mockImplementation(() => {});
  pintado = await pintar(
    <PantallaDeFallo>
      <p>antes</p>
      <Rota />
    </PantallaDeFallo>,
  );
  const texto = pintado.contenedor.textContent;
  expect(texto).toContain('Algo ha fallado');
  expect(texto).toContain('La aplicación ha tenido un problema.');
  expect(texto).not.toContain('antes');
  expect(pintado.contenedor.querySelector('button')?.textContent).toBe('Reiniciar');
  expect(consola).toHaveBeenCalledWith('La interfaz falló:', expect.any(Error));
});
