// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Producto } from '../registros';
import { fechaDeHoy, nombreDeSaludo, periodoDelDia, productosParaContinuar } from './inicio';

const a = (hora: number, minuto: number) => new Date(2025, 2, 3, hora, minuto);

describe('saludo', () => {
  it.each([
    [a(5, 59), 'noche'],
    [a(6, 0), 'manana'],
    [a(12, 59), 'manana'],
    [a(13, 0), 'tarde'],
    [a(19, 59), 'tarde'],
    [a(20, 0), 'noche'],
    [a(0, 0), 'noche'],
  ])('%s → %s', (ahora, periodo) => {
    expect(periodoDelDia(ahora)).toBe(periodo);
  });

  it.each([
    [{ email: 'ana@x.example', nombre: '  Ana María Ruiz ' }, 'Ana'],
    [{ email: 'luis.gil@x.example', nombre: null }, 'luis.gil'],
    [{ email: 'luis.gil@x.example', nombre: '   ' }, 'luis.gil'],
    [null, ''],
  ])('nombre de %j', (persona, nombre) => {
    expect(nombreDeSaludo(persona)).toBe(nombre);
  });

  it('la fecha va en palabras y con mayúscula inicial', () => {
    expect(fechaDeHoy(a(10, 0), 'es')).toBe('Lunes, 3 de marzo');
    expect(fechaDeHoy(a(10, 0), 'en')).toBe('Monday, March 3');
  });
});

it('continuar: los recientes que siguen en la lista, en su orden, tres como mucho', () => {
  const p = (clave: string): Producto => ({
    clave,
    nombre: clave,
    url: '',
    icono: null,
    servicio: null,
  });
  const lista = ['crm', 'fichaje', 'tareas', 'correo'].map(p);
  expect(
    productosParaContinuar(['tareas', 'ya-no', 'crm', 'fichaje', 'correo'], lista).map(
      (x) => x.clave,
    ),
  ).toEqual(['tareas', 'crm', 'fichaje']);
});
