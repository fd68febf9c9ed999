import '@fontsource-variable/geist';
import './estilos.css';
import type { ComponentType } from 'react';
import { createRoot } from 'react-dom/client';
import { useAjustes } from './estado/ajustes';
import { agregarTabla, crearTraducciones, elegirIdioma, idiomasDelNavegador } from './idioma';
import { PantallaDeFallo } from './PantallaDeFallo';
import { esPaginaDeCalculadora } from './pagina';
import { cargarTablaDe, tablaDeRespaldo } from './tablaDelIdioma';
import { AplicadorDeTema } from './tema/AplicadorDeTema';

// The text face is asked for now, so that it has arrived when the first screen is laid out:
// otherwise that screen is laid out and painted with the fallback face and then all over again.
document.fonts?.load('1em "Geist Variable"').catch(() => {});

const idioma = elegirIdioma(idiomasDelNavegador());
const traducciones = crearTraducciones(idioma, { es: tablaDeRespaldo });
document.documentElement.classList.add('desktop');
// The entry page's first script has asked for the settings (and the session): the stores take
// those answers.
void useAjustes.getState().cargar();
const deCalculadora = esPaginaDeCalculadora(window.location.search);

const raiz = createRoot(document.getElementById('root')!);
function pintar(Pagina: ComponentType | null) {
  raiz.render(
    <PantallaDeFallo>
      <AplicadorDeTema>{Pagina && <Pagina />}</AplicadorDeTema>
    </PantallaDeFallo>,
  );
}

pintar(null);
// The page's own module is awaited here rather than behind a Suspense fallback: React holds
// back the content that replaces a fallback until 300 ms after the fallback was shown, which
// would keep the first screen waiting long after its code has arrived.
// The chosen language's texts load beside it and are in place before the page draws any.
const pagina = Promise.all([
  deCalculadora ? import('./calculadora/Calculadora') : import('./app/App'),
  cargarTablaDe(idioma),
]);
pagina.then(
  ([modulo, tabla]) => {
    if (tabla) agregarTabla(traducciones, idioma, tabla);
    pintar(modulo.default);
  },
  (error: unknown) =>
    pintar(() => {
      throw error;
    }),
);
