import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';
import { Search } from 'lucide-react';
import { AvisoDeDescarga } from '../documentos/AvisoDeDescarga';
import { AvisoDeGuardado } from './AvisoDeGuardado';
import { useInterfaz } from '../estado/interfaz';
import { useProductos } from '../estado/productos';
import { useRed } from '../estado/red';
import { ControlesDeProducto } from '../producto/ControlesDeProducto';
import { irAProducto } from '../producto/irAProducto';
import { esRutaDeProducto } from '../producto/rutaDeProducto';
import { SelectorDeProductos } from '../producto/SelectorDeProductos';
import { MenuDeCuenta } from '../sesion/MenuDeCuenta';
import { atajoDeBarra } from './atajos';
import { Diferida } from './Diferida';
import { IndicadorDeRed } from './IndicadorDeRed';

const cargarActualizacionBoton = () => import('../actualizacion/ActualizacionBoton');

function Marca() {
  return (
    <span className="flex shrink-0 items-center px-1">
      <img src="/marca/favicon-32.png" alt="Quenlora" className="size-6 sm:hidden" />
      <img
        src="/marca/logo-quenlora.png"
        alt="Quenlora"
        className="hidden h-5 w-auto sm:block dark:sm:hidden"
      />
      <img
        src="/marca/logo-quenlora-white.png"
        alt="Quenlora"
        className="hidden h-5 w-auto dark:sm:block"
      />
    </span>
  );
}

function BotonDeBusqueda() {
  const { t } = useTranslation();
  const abrirPaleta = useInterfaz((s) => s.abrirPaleta);
  return (
    <button
      type="button"
      aria-label={t('nav.search')}
      title={t('nav.search')}
      onClick={() => abrirPaleta(true)}
      className="flex h-8 shrink-0 items-center gap-2 rounded-md border border-line bg-card px-2 text-muted hover:bg-hover"
    >
      <Search className="size-4" aria-hidden="true" />
      <span className="hidden xl:inline">{t('topbar.searchHint')}</span>
      <kbd className="hidden rounded border border-line px-1 font-sans text-xs text-faint sm:inline">
        Ctrl K
      </kbd>
    </button>
  );
}

function useAtajosDeBarra() {
  const navegar = useNavigate();
  useEffect(() => {
    const alPulsar = (evento: KeyboardEvent) => {
      const claves = useProductos.getState().lista.map((p) => p.clave);
      const atajo = atajoDeBarra(evento, claves);
      if (atajo === null) return;
      evento.preventDefault();
      if (atajo.tipo === 'ajustes') useInterfaz.getState().abrirAjustes(true);
      else if (atajo.tipo === 'inicio') navegar('/');
      else irAProducto(atajo.clave, navegar);
    };
    window.addEventListener('keydown', alPulsar);
    return () => window.removeEventListener('keydown', alPulsar);
  }, [navegar]);
}

/** The bar over every screen of the main window; absent, with its keys, in the kiosk layout. */
export function BarraSuperior() {
  useAtajosDeBarra();
  const enLinea = useRed((s) => s.enLinea);
  const enProducto = esRutaDeProducto(useLocation().pathname);
  return (
    <header className="flex h-11 shrink-0 items-center gap-2 border-b border-line bg-surface px-2">
      <Marca />
      <SelectorDeProductos />
      {enProducto && <ControlesDeProducto />}
      {!enLinea && <IndicadorDeRed />}
      <AvisoDeDescarga />
      <AvisoDeGuardado />
      <Diferida cargar={cargarActualizacionBoton} mientras={null} />
      <BotonDeBusqueda />
      <MenuDeCuenta />
    </header>
  );
}
