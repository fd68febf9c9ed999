// Type tests: this file is never run, only checked by `tsc` (part of `npm run build`). Every
// `@ts-expect-error` fails the check when the line below it compiles, so each one marks a call
// or a table that the compiler must refuse.
import type { MismosNombres, NombreDeOrden, ResultadoDe } from './ordenes';
import { invocar } from './puente';
import type { Zona } from './registros';

const zona: Zona = { x: 0, y: 80, ancho: 800, alto: 600 };

export async function llamadasQueLaTablaAdmite(): Promise<void> {
  await invocar('ajustes_leer', {});
  await invocar('mostrar_calculadora', { titulo: 'Calculadora' });
  // Optional arguments may be left out or sent as null.
  await invocar('abrir_producto', { clave: 'crm', zona, oscuro: false, agente: 'Mozilla/5.0' });
  await invocar('abrir_producto', {
    clave: 'crm',
    zona,
    oscuro: true,
    agente: 'x',
    ruta: null,
    secuencia: 4,
  });
  await invocar('elegir_impresora', { conexion: { tipo: 'cola', nombre: 'TM-T20' } });
  const tipo: 'mica' | 'none' = await invocar('window_backdrop_kind', {});
  const persona: { email: string } | null = await invocar('sesion_actual', {});
  void tipo;
  void persona;
}

export async function llamadasQueElCompiladorRechaza(): Promise<void> {
  // @ts-expect-error: no command has this name
  await invocar('ajustes_borrar', {});
  // @ts-expect-error: the key is "titulo"
  await invocar('mostrar_calculadora', { title: 'Calculadora' });
  // @ts-expect-error: "id" is a whole number, not a text
  await invocar('abrir_documento', { id: '3' });
  // @ts-expect-error: "dark" is required
  await invocar('window_set_backdrop', { enabled: true });
  // @ts-expect-error: a command without arguments takes {}
  await invocar('ajustes_leer', { forzar: true });
  // @ts-expect-error: the arguments object is always passed
  await invocar('ajustes_leer');
  // @ts-expect-error: a record is typed too: "ancho" is missing from the zone
  await invocar('mover_producto', { zona: { x: 0, y: 0, alto: 1 } });
  // @ts-expect-error: the printer connection of another kind has no "nombre"
  await invocar('elegir_impresora', { conexion: { tipo: 'com', nombre: 'COM3' } });
  // @ts-expect-error: the answer of `ultimo_producto` may be null
  const clave: string = await invocar('ultimo_producto', {});
  void clave;
}

// The answers must name exactly the commands of the native table.
type Respuestas = { [N in NombreDeOrden]: ResultadoDe<N> };
export type ConTodas = MismosNombres<Respuestas>;
// @ts-expect-error: an answer missing for a command of the table
export type ConUnaDeMenos = MismosNombres<Omit<Respuestas, 'abrir_cajon'>>;
// @ts-expect-error: an answer for a name the table does not have
export type ConUnaDeMas = MismosNombres<Respuestas & { orden_inventada: null }>;
