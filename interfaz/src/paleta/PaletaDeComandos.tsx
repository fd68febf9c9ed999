import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { Search } from 'lucide-react';
import { Dialogo } from '../dialogo/Dialogo';
import { useInterfaz } from '../estado/interfaz';
import { useProductos } from '../estado/productos';
import { useSesion } from '../estado/sesion';
import { irAProducto } from '../producto/irAProducto';
import {
  entradasDePaleta,
  esAtajoDePaleta,
  filtrarEntradas,
  moverSeleccion,
  type AccionesDePaleta,
  type EntradaDePaleta,
} from './entradas';

const cerrar = () => useInterfaz.getState().abrirPaleta(false);

function useAccionesDePaleta(): AccionesDePaleta {
  const navegar = useNavigate();
  return useMemo(() => {
    const interfaz = () => useInterfaz.getState();
    return {
      irAlInicio: () => navegar('/'),
      irAProducto: (clave, ruta) => irAProducto(clave, navegar, ruta),
      abrirAjustes: () => interfaz().abrirAjustes(true),
      abrirPortapapeles: () => interfaz().abrirPortapapeles(true),
      abrirCalculadora: () => interfaz().abrirCalculadora(true),
      abrirDocumentos: () => interfaz().abrirDocumentos(true),
      salir: () => void useSesion.getState().salir(),
    };
  }, [navegar]);
}

/** The open palette: a query field over the filtered entries. Drawn anew at every opening. */
function Paleta() {
  const { t } = useTranslation();
  const idDeLista = useId();
  const lista = useProductos((s) => s.lista);
  const dentro = useSesion((s) => s.estado === 'dentro');
  const acciones = useAccionesDePaleta();
  const [consulta, fijarConsulta] = useState('');
  const [seleccion, fijarSeleccion] = useState(0);
  const campo = useRef<HTMLInputElement>(null);
  const entradas = useMemo(
    () => filtrarEntradas(entradasDePaleta(t, lista, dentro, acciones), consulta),
    [t, lista, dentro, acciones, consulta],
  );
  const elegida = entradas[seleccion] as EntradaDePaleta | undefined;

  useEffect(() => campo.current?.focus(), []);
  useEffect(() => {
    document.getElementById(`${idDeLista}-${seleccion}`)?.scrollIntoView({ block: 'nearest' });
  }, [idDeLista, seleccion]);

  const ejecutar = (entrada: EntradaDePaleta) => {
    cerrar();
    entrada.ejecutar();
  };

  const alTeclear = (evento: KeyboardEvent) => {
    if (evento.key === 'Escape') cerrar();
    else if (evento.key === 'ArrowDown' || evento.key === 'ArrowUp') {
      evento.preventDefault();
      fijarSeleccion(moverSeleccion(seleccion, entradas.length, evento.key));
    } else if (evento.key === 'Enter' && elegida) ejecutar(elegida);
  };

  return (
    <Dialogo
      aria-label={t('nav.search')}
      alCerrar={cerrar}
      posicion="items-start pt-[15vh]"
      caja="max-h-[75vh] max-w-[36rem]"
    >
      <div className="flex min-h-0 flex-col" onKeyDown={alTeclear}>
        <label className="flex items-center gap-2 border-b border-line px-4">
          <Search className="size-4 shrink-0 text-muted" aria-hidden="true" />
          <input
            ref={campo}
            type="text"
            role="combobox"
            aria-expanded="true"
            aria-controls={idDeLista}
            aria-activedescendant={elegida ? `${idDeLista}-${seleccion}` : undefined}
            aria-label={t('palette.placeholder')}
            placeholder={t('palette.placeholder')}
            value={consulta}
            onChange={(evento) => {
              fijarConsulta(evento.target.value);
              fijarSeleccion(0);
            }}
            className="h-12 min-w-0 flex-1 bg-transparent text-[15px] placeholder:text-faint"
            // The whole dialog is the field: the page-wide focus ring would only box it in.
            style={{ outline: 'none' }}
          />
        </label>
        {entradas.length === 0 ? (
          <p className="px-4 py-8 text-center text-sm text-muted">
            {t('palette.empty', { query: consulta })}
          </p>
        ) : (
          <ul
            id={idDeLista}
            role="listbox"
            aria-label={t('nav.search')}
            className="max-h-72 overflow-y-auto p-1.5"
          >
            {entradas.map((entrada, posicion) => {
              const Icono = entrada.icono;
              return (
                <li
                  key={entrada.id}
                  id={`${idDeLista}-${posicion}`}
                  role="option"
                  aria-selected={posicion === seleccion}
                  onMouseMove={() => posicion !== seleccion && fijarSeleccion(posicion)}
                  onClick={() => ejecutar(entrada)}
                  className="flex cursor-pointer items-center gap-3 rounded-md px-3 py-2 text-sm aria-selected:bg-active"
                >
                  <Icono className="size-4 shrink-0 text-muted" aria-hidden="true" />
                  <span className="min-w-0 flex-1 truncate">{entrada.texto}</span>
                  <span className="shrink-0 text-xs text-faint">{entrada.grupo}</span>
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </Dialogo>
  );
}

/**
 * The command palette: Ctrl+K (or Meta+K) toggles it anywhere in the page; it is not mounted in
 * the kiosk layout, so the key does nothing there.
 */
export function PaletaDeComandos() {
  const abierta = useInterfaz((s) => s.paletaAbierta);
  useEffect(() => {
    const alPulsar = (evento: globalThis.KeyboardEvent) => {
      if (!esAtajoDePaleta(evento)) return;
      evento.preventDefault();
      const { paletaAbierta, abrirPaleta } = useInterfaz.getState();
      abrirPaleta(!paletaAbierta);
    };
    window.addEventListener('keydown', alPulsar);
    return () => window.removeEventListener('keydown', alPulsar);
  }, []);
  return abierta ? <Paleta /> : null;
}
