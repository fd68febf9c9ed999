// The heading of the home panel, which depends on nothing but its inputs: small enough for the
// entry page's first script, which writes it into the first screen before the page's code runs.
import type { Persona } from '../registros';

export type PeriodoDelDia = 'manana' | 'tarde' | 'noche';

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
