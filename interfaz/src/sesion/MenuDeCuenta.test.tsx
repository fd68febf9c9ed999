import { act } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { useInterfaz } from '../estado/interfaz';
import { useSesion } from '../estado/sesion';
import { crearTraducciones } from '../idioma';
import { fijarTransporte } from '../puente';
import { pintar, type Pintado } from '../pruebas/pintar';
import { crearTransporteFalso, vaciarCola, type TransporteFalso } from '../pruebas/transporteFalso';
import { tablas } from '../traducciones';
import { MenuDeCuenta } from './MenuDeCuenta';

let falso: TransporteFalso;
let pintado: Pintado;
beforeAll(() => {
  crearTraducciones('es', tablas);
});
beforeEach(async () => {
  falso = crearTransporteFalso();
  fijarTransporte(falso);
  useSesion.setState({
    estado: 'dentro',
    persona: { email: 'ana@quenlora.example', nombre: 'Ana' },
  });
  pintado = await pintar(<MenuDeCuenta />);
});
afterEach(async () => {
  await pintado.quitar();
  fijarTransporte(null);
});

const boton = () =>
  pintado.contenedor.querySelector<HTMLButtonElement>('button[aria-label="Cuenta"]')!;
const interruptor = () =>
  pintado.contenedor.querySelector<HTMLButtonElement>('[role="menuitemcheckbox"]');
async function pulsar(elemento: HTMLElement) {
  await act(async () => {
    elemento.click();
    await vaciarCola();
  });
}

describe('menú de cuenta', () => {
  it.each([
    ['sin verificación en el equipo y sin bloqueo', { disponible: false, activo: false }],
    ['si no se puede saber', { rechazo: 'Command bloqueo_estado not allowed by ACL' }],
  ])('no muestra el interruptor del bloqueo %s', async (_caso, respuesta) => {
    await pulsar(boton());
    const llamada = falso.pendiente('bloqueo_estado');
    await act(async () => {
      if ('rechazo' in respuesta) llamada.rechazar(respuesta.rechazo);
      else llamada.resolver(respuesta);
      await vaciarCola();
    });
    expect(pintado.contenedor.querySelector('[role="menu"]')?.textContent).toContain(
      'Cerrar sesión',
    );
    expect(interruptor()).toBeNull();
  });

  it('con el bloqueo puesto y sin verificación muestra el interruptor para poder quitarlo', async () => {
    await pulsar(boton());
    const llamada = falso.pendiente('bloqueo_estado');
    await act(async () => {
      llamada.resolver({ disponible: false, activo: true });
      await vaciarCola();
    });
    expect(interruptor()?.getAttribute('aria-checked')).toBe('true');
    falso.automaticas.set('fijar_bloqueo', () => false);
    await pulsar(interruptor()!);
    expect(falso.de('fijar_bloqueo').map((l) => l.argumentos)).toEqual([
      { activar: false, mensaje: 'Verifica que eres tú para abrir Quenlora' },
    ]);
    // Off, and with no verification it could not be switched on again.
    expect(interruptor()).toBeNull();
  });

  it('una verificación rechazada deja el interruptor como estaba; al cerrar se avisa a la interfaz', async () => {
    falso.automaticas.set('bloqueo_estado', () => ({ disponible: true, activo: false }));
    await pulsar(boton());
    expect(useInterfaz.getState().menuCuentaAbierto).toBe(true);
    await pulsar(interruptor()!);
    await act(async () => {
      falso.pendiente('fijar_bloqueo').rechazar({ kind: 'cancelado', message: '' });
      await vaciarCola();
    });
    expect(interruptor()?.getAttribute('aria-checked')).toBe('false');
    await act(async () => {
      document.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
      await vaciarCola();
    });
    expect(pintado.contenedor.querySelector('[role="menu"]')).toBeNull();
    expect(useInterfaz.getState().menuCuentaAbierto).toBe(false);
  });

  it.each([
    [
      'ningún llavero responde',
      'error interno: llavero: ningún almacén de secretos responde en este escritorio (…): …',
      'sin_almacen',
      'No se pudo cambiar: ningún llavero responde en este escritorio. Pon en marcha GNOME Keyring (u otro servicio de secretos) y vuelve a intentarlo.',
    ],
    [
      'el llavero está bloqueado',
      'error interno: llavero: el almacén de secretos está bloqueado o rechazó la operación (…): …',
      'almacen_cerrado',
      'No se pudo cambiar: el llavero del sistema está bloqueado, o no lo permitió. Desbloquéalo cuando te lo pida y vuelve a intentarlo.',
    ],
  ])(
    'si %s el menú lo dice, y el interruptor vuelve a intentarlo',
    async (_caso, mensaje, causa, texto) => {
      falso.automaticas.set('bloqueo_estado', () => ({ disponible: true, activo: false }));
      await pulsar(boton());
      await pulsar(interruptor()!);
      await act(async () => {
        falso
          .pendiente('fijar_bloqueo')
          .rechazar({ kind: 'interno', message: mensaje, cause: causa });
        await vaciarCola();
      });
      const aviso = () => pintado.contenedor.querySelector('[role="menu"] [role="alert"]');
      expect(aviso()?.textContent).toBe(texto);
      expect(interruptor()?.getAttribute('aria-checked')).toBe('false');

      falso.automaticas.set('fijar_bloqueo', () => true);
      await pulsar(interruptor()!);
      expect(aviso()).toBeNull();
      expect(interruptor()?.getAttribute('aria-checked')).toBe('true');
    },
  );
});
