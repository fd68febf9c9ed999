// Run when the interface is built (not part of the page): the first screens drawn by the very
// components of the page, as markup for the entry page, one per language. The page's stores
// are put in the state that each screen shows at start.
import { renderToString } from 'react-dom/server';
import { MemoryRouter } from 'react-router';
import type { StoreApi } from 'zustand';
import en from '@traducciones/en.json';
import ca from '@traducciones/ca.json';
import es from '@traducciones/es.json';
import { Animaciones } from '../animacion/Animaciones';
import { useProductos } from '../estado/productos';
import { useRed } from '../estado/red';
import { useSesion } from '../estado/sesion';
import { crearTraducciones, type Idioma } from '../idioma';
import { cargarPanel } from '../marco/RutaDeInicio';
import { Marco } from '../marco/Marco';
import { precargar } from '../marco/Diferida';
import { ProveedorDeNoLeidos } from '../producto/ProveedorDeNoLeidos';
import type { PrimeraPantalla } from './primeraPantalla';

export interface PantallaDibujada {
  tipo: PrimeraPantalla;
  idioma: Idioma;
  html: string;
  /** Data attributes of its template: the home panel's greetings, `{{nombre}}` for the name. */
  datos: Record<string, string>;
}

// A store read while drawing markup answers its state at creation (`getInitialState`): that
// record is made to hold the state the screen is drawn in.
function fijar<T>(almacen: StoreApi<T>, estado: Partial<T>) {
  almacen.setState(estado);
  Object.assign(almacen.getInitialState() as object, almacen.getState());
}

const SALUDOS = ['manana', 'tarde', 'noche'] as const;

// What the entry page writes in at start (today's date, the greeting of the hour) stays empty
// here: drawn at build time, it would carry the build machine's clock and time zone.
const vaciarRellenos = (html: string) =>
  html.replace(/(<([a-z][a-z0-9]*)\b[^>]*\bdata-relleno="[^"]*"[^>]*>)[^<]*(<\/\2>)/g, '$1$3');

function dibujar(): string {
  return renderToString(
    <MemoryRouter>
      <ProveedorDeNoLeidos>
        <Animaciones>
          <Marco />
        </Animaciones>
      </ProveedorDeNoLeidos>
    </MemoryRouter>,
  );
}

export async function dibujarPrimerasPantallas(): Promise<PantallaDibujada[]> {
  await precargar(cargarPanel);
  const dibujadas: PantallaDibujada[] = [];
  // A still screen stands for the page at start, which is online until the browser says not.
  fijar(useRed, { enLinea: true });
  for (const idioma of ['es', 'en', 'ca'] as const) {
    const traducciones = crearTraducciones(idioma, { es, en, ca });
    fijar(useSesion, { estado: 'fuera', persona: null, error: null, detalle: null });
    fijar(useProductos, { lista: [], cargando: false, error: null });
    dibujadas.push({ tipo: 'bienvenida', idioma, html: dibujar(), datos: {} });

    // Signed in, the product list on its way; the heading is written in by the entry page.
    fijar(useSesion, { estado: 'dentro', persona: { email: '', nombre: '{{nombre}}' } });
    fijar(useProductos, { cargando: true });
    const datos = Object.fromEntries(
      SALUDOS.map((periodo) => [
        `data-saludo-${periodo}`,
        traducciones.t(`panel.saludo.${periodo}`, { nombre: '{{nombre}}' }),
      ]),
    );
    dibujadas.push({ tipo: 'panel', idioma, html: vaciarRellenos(dibujar()), datos });
  }
  return dibujadas;
}
