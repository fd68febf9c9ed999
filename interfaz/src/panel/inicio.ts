// The words and picks of the home panel that depend on nothing but their inputs.
import type { Persona, Producto } from '../registros';
import { clasificarServicio, type ClaseDeServicio } from './servicios';

export type PeriodoDelDia = 'manana' | 'tarde' | 'noche';

export const MAXIMO_CONTINUAR = 3;

/** Morning from 6:00 to 12:59, afternoon from 13:00 to 19:59, night otherwise (local time). */
export function periodoDelDia(ahora: Date): PeriodoDelDia {
  const hora = ahora.getHours();
  if (hora >= 6 && hora < 13) return 'manana';
  if (hora >= 13 && hora < 20) return 'tarde';
  return 'noche';
}

/** The first word of the person's name, or the local part of the e-mail address without one. */
export function nombreDeSaludo(persona: Persona | null): string {
  const nombre = persona?.nombre?.trim() ?? '';
  if (nombre !== '') return nombre.split(/\s+/)[0];
  const correo = persona?.email ?? '';
  const arroba = correo.indexOf('@');
  return arroba < 0 ? correo : correo.slice(0, arroba);
}

/** Today as weekday, day and month in full words, first letter in upper case. */
export function fechaDeHoy(ahora: Date, idioma: string): string {
  const texto = new Intl.DateTimeFormat(idioma, {
    weekday: 'long',
    day: 'numeric',
    month: 'long',
  }).format(ahora);
  return texto.charAt(0).toLocaleUpperCase(idioma) + texto.slice(1);
}

/** The recently opened products that the person still has, in recent order, at most three. */
export function productosParaContinuar(
  recientes: readonly string[],
  lista: readonly Producto[],
): Producto[] {
  const elegidos: Producto[] = [];
  for (const clave of recientes) {
    const producto = lista.find((p) => p.clave === clave);
    if (producto) elegidos.push(producto);
    if (elegidos.length === MAXIMO_CONTINUAR) break;
  }
  return elegidos;
}

export function primeroDeClase(
  lista: readonly Producto[],
  clase: ClaseDeServicio,
): Producto | undefined {
  return lista.find((p) => clasificarServicio(p) === clase);
}
