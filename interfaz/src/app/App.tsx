import { HashRouter } from 'react-router';
import { Animaciones } from '../animacion/Animaciones';
import { Marco } from '../marco/Marco';
import { ProveedorDeNoLeidos } from '../producto/ProveedorDeNoLeidos';
import { arrancarPaginaDeApp } from './arranque';

arrancarPaginaDeApp();

/** The main window's page. */
export default function App() {
  return (
    <HashRouter>
      <ProveedorDeNoLeidos>
        <Animaciones>
          <Marco />
        </Animaciones>
      </ProveedorDeNoLeidos>
    </HashRouter>
  );
}
