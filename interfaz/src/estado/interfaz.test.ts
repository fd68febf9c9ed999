// @vitest-environment node
import { afterEach, expect, it } from 'vitest';
import { crearTraducciones } from '../idioma';
import { fijarTransporte } from '../puente';
import { crearTransporteFalso } from '../pruebas/transporteFalso';
import { crearAlmacenDeInterfaz, hayCapaAbierta } from './interfaz';

afterEach(() => fijarTransporte(null));

it('el panel del portapapeles no cuenta como capa; la paleta, el menú, los ajustes y los documentos sí', () => {
  const interfaz = crearAlmacenDeInterfaz();
  interfaz.getState().abrirPortapapeles(true);
  expect(hayCapaAbierta(interfaz.getState())).toBe(false);
  for (const abrir of [
    'abrirPaleta',
    'abrirMenuCuenta',
    'abrirAjustes',
    'abrirDocumentos',
  ] as const) {
    interfaz.getState()[abrir](true);
    expect(hayCapaAbierta(interfaz.getState())).toBe(true);
    interfaz.getState()[abrir](false);
  }
  expect(hayCapaAbierta(interfaz.getState())).toBe(false);
});

it('abrir la calculadora pide la ventana con su título traducido y no cambia ningún campo', () => {
  crearTraducciones('en', { es: {}, en: { calculadora: { titulo: 'Calculator' } }, ca: {} });
  const falso = crearTransporteFalso();
  fijarTransporte(falso);
  const interfaz = crearAlmacenDeInterfaz();
  const antes = interfaz.getState();
  interfaz.getState().abrirCalculadora(false);
  expect(falso.llamadas).toHaveLength(0);
  interfaz.getState().abrirCalculadora(true);
  expect(falso.llamadas[0]).toMatchObject({
    comando: 'mostrar_calculadora',
    argumentos: { titulo: 'Calculator' },
  });
  falso.pendiente('mostrar_calculadora').rechazar({ kind: 'interno', message: '' });
  expect(interfaz.getState()).toBe(antes);
});
