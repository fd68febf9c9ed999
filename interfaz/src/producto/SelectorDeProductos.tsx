import { useEffect, useId, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';
import { House } from 'lucide-react';
import { useProductos } from '../estado/productos';
import { claseDeServicio } from '../panel/servicios';
import type { Producto } from '../registros';
import { elegirModoDeEtiquetas, type ModoDeEtiquetas } from './etiquetas';
import { cuentaDeInsignia, InsigniaDeNoLeidos } from './InsigniaDeNoLeidos';
import { irAProducto } from './irAProducto';
import { useNoLeidos } from './noLeidos';
import { esRutaDe } from './rutaDeProducto';

function Boton({
  modo,
  actual,
  nombre,
  describe,
  alPulsar,
  children,
}: {
  modo: ModoDeEtiquetas;
  actual: boolean;
  nombre: string;
  describe?: string;
  alPulsar(): void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={nombre}
      aria-current={actual ? 'page' : undefined}
      aria-describedby={describe}
      title={nombre}
      onClick={alPulsar}
      className={`relative flex h-8 shrink-0 items-center gap-1.5 rounded-md text-sm transition-colors hover:bg-hover aria-[current=page]:bg-active aria-[current=page]:font-medium ${
        modo === 'texto' ? 'px-2' : 'w-8 justify-center'
      }`}
    >
      {children}
    </button>
  );
}

function BotonDeProducto({
  producto,
  modo,
  actual,
}: {
  producto: Producto;
  modo: ModoDeEtiquetas;
  actual: boolean;
}) {
  const navegar = useNavigate();
  const idDeInsignia = useId();
  const conInsignia = cuentaDeInsignia(producto, useNoLeidos()) !== null;
  const { icono: Icono, tono } = claseDeServicio(producto);
  return (
    <Boton
      modo={modo}
      actual={actual}
      nombre={producto.nombre}
      describe={conInsignia ? idDeInsignia : undefined}
      alPulsar={() => irAProducto(producto.clave, navegar)}
    >
      <Icono
        className="size-4 shrink-0"
        style={{ color: `oklch(var(--l-tinte) 0.15 ${tono})` }}
        aria-hidden="true"
      />
      {/* With the icon alone the badge sits on the square's corner. */}
      <span className={modo === 'iconos' ? 'absolute -top-1 -right-1' : 'contents'}>
        <InsigniaDeNoLeidos producto={producto} id={idDeInsignia} />
      </span>
      {modo === 'texto' && <span className="max-w-56 truncate">{producto.nombre}</span>}
    </Boton>
  );
}

/**
 * The home button and one button per product, in the free width of the top bar. The names go
 * when the labelled row does not fit; the row is measured again only when its content changes.
 */
export function SelectorDeProductos() {
  const { t } = useTranslation();
  const navegar = useNavigate();
  const ruta = useLocation().pathname;
  const lista = useProductos((s) => s.lista);
  const noLeidos = useNoLeidos();
  const area = useRef<HTMLElement>(null);
  const fila = useRef<HTMLDivElement>(null);
  const anchoNatural = useRef(0);
  const medidaArmada = useRef(true);
  const [modo, fijarModo] = useState<ModoDeEtiquetas>('texto');
  const firma = `${lista.map((p) => p.nombre).join('|')}\n${t('nav.home')}\n${noLeidos}`;

  useLayoutEffect(() => {
    medidaArmada.current = true;
    fijarModo('texto');
  }, [firma]);

  useLayoutEffect(() => {
    if (modo !== 'texto' || !medidaArmada.current || !fila.current || !area.current) return;
    medidaArmada.current = false;
    anchoNatural.current = fila.current.offsetWidth;
    fijarModo(elegirModoDeEtiquetas(anchoNatural.current, area.current.clientWidth));
  }, [modo, firma]);

  useEffect(() => {
    const nodo = area.current;
    if (!nodo) return undefined;
    const observador = new ResizeObserver(() =>
      fijarModo(elegirModoDeEtiquetas(anchoNatural.current, nodo.clientWidth)),
    );
    observador.observe(nodo);
    return () => observador.disconnect();
  }, []);

  return (
    <nav
      ref={area}
      aria-label={t('nav.products')}
      className="min-w-0 flex-1 overflow-x-auto [scrollbar-width:none] [&::-webkit-scrollbar]:hidden"
    >
      <div ref={fila} className="flex w-max items-center gap-0.5">
        <Boton
          modo={modo}
          actual={ruta === '/'}
          nombre={t('nav.home')}
          alPulsar={() => navegar('/')}
        >
          <House className="size-4 shrink-0" aria-hidden="true" />
          {modo === 'texto' && <span>{t('nav.home')}</span>}
        </Boton>
        {lista.map((producto) => (
          <BotonDeProducto
            key={producto.clave}
            producto={producto}
            modo={modo}
            actual={esRutaDe(ruta, producto.clave)}
          />
        ))}
      </div>
    </nav>
  );
}
