import '@fontsource-variable/geist';
import './estilos.css';
import { lazy, Suspense } from 'react';
import { createRoot } from 'react-dom/client';
import { useAjustes } from './estado/ajustes';
import { crearTraducciones, elegirIdioma, idiomasDelNavegador } from './idioma';
import { PantallaDeFallo } from './PantallaDeFallo';
import { esPaginaDeCalculadora } from './pagina';
import { AplicadorDeTema } from './tema/AplicadorDeTema';
import { tablas } from './traducciones';

crearTraducciones(elegirIdioma(idiomasDelNavegador()), tablas);
document.documentElement.classList.add('desktop');
// The first command of every page.
void useAjustes.getState().cargar();

const Pagina = esPaginaDeCalculadora(window.location.search)
  ? lazy(() => import('./calculadora/Calculadora'))
  : lazy(() => import('./app/App'));

createRoot(document.getElementById('root')!).render(
  <PantallaDeFallo>
    <AplicadorDeTema>
      <Suspense fallback={null}>
        <Pagina />
      </Suspense>
    </AplicadorDeTema>
  </PantallaDeFallo>,
);
