import { useLayoutEffect } from 'react';
import { Route, Routes, useLocation } from 'react-router';
import { useInterfaz } from '../estado/interfaz';
import { useSesion } from '../estado/sesion';
import { soltarPrimeraPantalla } from '../primera/primeraPantalla';
import { PaletaDeComandos } from '../paleta/PaletaDeComandos';
import { useEnlacesPendientes } from '../producto/useEnlacesPendientes';
import { useModoTpvAlEntrar } from '../producto/useModoTpvAlEntrar';
import { useZoom } from '../producto/useZoom';
import { useAvisosDeSesion } from '../sesion/useAvisosDeSesion';
import { BarraSuperior } from './BarraSuperior';
import { Diferida } from './Diferida';
import { RutaDeInicio } from './RutaDeInicio';

const cargarPortapapeles = () => import('../portapapeles/Portapapeles');
const cargarDocumentosRecientes = () => import('../documentos/DocumentosRecientes');
const cargarAjustes = () => import('../ajustes/Ajustes');
const cargarVistaDeProducto = () => import('../producto/VistaDeProducto');

/** The layout of the main window: top bar, routed screen, side panel and the overlays. */
export function Marco() {
  useEnlacesPendientes();
  useModoTpvAlEntrar();
  useAvisosDeSesion();
  useZoom();
  const quiosco = useInterfaz((s) => s.quiosco);
  const documentosAbiertos = useInterfaz((s) => s.documentosAbiertos);
  const ajustesAbiertos = useInterfaz((s) => s.ajustesAbiertos);
  const { pathname } = useLocation();
  const bloqueada = useSesion((s) => s.estado === 'bloqueada');
  // The still first screen is the home route's welcome screen or home panel; anything else the
  // page comes to show (another route, the kiosk layout, the lock) takes its place at once.
  useLayoutEffect(() => {
    if (quiosco || pathname !== '/' || bloqueada) soltarPrimeraPantalla();
  }, [quiosco, pathname, bloqueada]);

  return (
    <div className="flex h-full flex-col bg-canvas text-fg">
      {!quiosco && <BarraSuperior />}
      <div className="flex min-h-0 flex-1">
        <main className="relative min-w-0 flex-1 bg-canvas">
          <Routes>
            <Route path="/" element={<RutaDeInicio />} />
            <Route
              path="/p/:clave"
              element={<Diferida cargar={cargarVistaDeProducto} mientras={null} />}
            />
            <Route path="*" element={null} />
          </Routes>
        </main>
        {!quiosco && (
          <Diferida cargar={cargarPortapapeles} mientras={<div className="w-9 shrink-0" />} />
        )}
      </div>
      {!quiosco && <PaletaDeComandos />}
      {documentosAbiertos && <Diferida cargar={cargarDocumentosRecientes} mientras={null} />}
      {ajustesAbiertos && <Diferida cargar={cargarAjustes} mientras={null} />}
    </div>
  );
}
