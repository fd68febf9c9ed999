import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Navigate, useParams, useSearchParams } from 'react-router';
import { PackageX } from 'lucide-react';
import { useProductos } from '../estado/productos';
import { useRed } from '../estado/red';
import { useSesion } from '../estado/sesion';
import { useEventoNativo } from '../useEventoNativo';
import { invocar } from '../puente';
import type { Producto } from '../registros';
import {
  estadoDeCubierta,
  leerInterrupcion,
  porElReloj,
  seAbreDeNuevo,
  seReintentaSola,
  useAlVolverLaConexion,
  useReintentoTrasCaida,
  useSegundosDeEspera,
  type Interrupcion,
} from './carga';
import { CubiertaDeProducto } from './CubiertaDeProducto';
import { CLAVE_DE_BAJA } from './irAProducto';
import { useVistaNativa } from './useVistaNativa';

const recargar = () => void invocar('recargar_producto', {}).catch(() => {});

/** The rectangle of one known product: its native view lies over it, the cover until ready. */
function AnfitrionDeProducto({ producto, ruta }: { producto: Producto; ruta: string | null }) {
  const elemento = useRef<HTMLDivElement>(null);
  const [listo, fijarListo] = useState(false);
  const [interrupcion, fijarInterrupcion] = useState<Interrupcion | null>(null);
  // Each attempt counts its own wait, so that a slow one is told by its own seconds.
  const [intento, fijarIntento] = useState(0);
  const segundos = useSegundosDeEspera(!listo, intento);
  const enLinea = useRed((s) => s.enLinea);
  const mostrado = () => {
    fijarListo(true);
    fijarInterrupcion(null);
  };
  const interrumpida = (nueva: Interrupcion) => {
    fijarListo(false);
    fijarInterrupcion(nueva);
    // A wrong clock holds for every product: the product list asks again too, so that the
    // home panel says so while it lasts and stops once it is right.
    if (porElReloj(nueva)) void useProductos.getState().cargar(true);
  };
  const fallida = (tipo: string) => {
    interrumpida({ motivo: 'apertura', recarga: false, tipo });
    // The panel refused the session: the session store finds out and signs out.
    if (tipo === 'unauthorized') void useSesion.getState().recuperar(true);
  };
  const abrirDeNuevo = useVistaNativa(producto.clave, elemento, ruta, mostrado, fallida);
  // `automatica`: asked by the cover itself (its retry, the network back), not by a click.
  const reintentar = (automatica = false) => {
    anularReintento();
    const deNuevo = seAbreDeNuevo(interrupcion);
    // One outage keeps its words through every retry until the product shows or another cause
    // is heard; anything else gives way to the loading words of a new attempt, which counts
    // its own seconds.
    if (interrupcion !== null && !seReintentaSola(interrupcion)) {
      fijarInterrupcion(null);
      fijarIntento((n) => n + 1);
    }
    if (deNuevo) abrirDeNuevo(automatica);
    else recargar();
  };
  const reintentarSola = () => reintentar(true);

  useEventoNativo('producto-listo', (carga) => carga === producto.clave && mostrado(), !listo);
  // The native side hid the view whose page went away; the cover says why until it is back.
  useEventoNativo('producto-interrumpido', (carga) => {
    const leida = leerInterrupcion(carga, producto.clave);
    if (leida) interrumpida(leida);
  });
  useAlVolverLaConexion(enLinea, !listo, reintentarSola);
  const anularReintento = useReintentoTrasCaida(interrupcion, listo, reintentarSola);

  return (
    <div ref={elemento} data-producto={producto.clave} className="absolute inset-0">
      {!listo && (
        <CubiertaDeProducto
          producto={producto}
          estado={estadoDeCubierta(interrupcion, enLinea, segundos)}
          alReintentar={() => reintentar()}
        />
      )}
    </div>
  );
}

function NoDisponible() {
  const { t } = useTranslation();
  const cargando = useProductos((s) => s.cargando);
  return (
    <div className="absolute inset-0 grid place-items-center p-6">
      <div className="flex flex-col items-center gap-3 text-center text-muted">
        <PackageX className="size-8 text-faint" aria-hidden="true" />
        <p>{cargando ? t('login.cargando') : t('producto.noDisponible')}</p>
      </div>
    </div>
  );
}

/** The product route "/p/:clave": reserves the content area for the product's own view. */
export default function VistaDeProducto() {
  const { t } = useTranslation();
  const { clave = '' } = useParams();
  const [busqueda] = useSearchParams();
  const deLaLista = useProductos((s) => s.lista.find((p) => p.clave === clave));
  // Signed out (or locked) on a product's route: the home route says what to do next, where
  // this route would only find the product missing from an emptied list.
  const sinSesion = useSesion((s) => s.estado === 'fuera' || s.estado === 'bloqueada');
  const producto: Producto | undefined =
    clave === CLAVE_DE_BAJA
      ? { clave, nombre: t('ajustes.cuenta.titulo'), url: '', icono: null, servicio: null }
      : deLaLista;
  if (sinSesion) return <Navigate to="/" replace />;
  if (!producto) return <NoDisponible />;
  // Keyed: another key is a leave of this product and an entry into the other.
  return (
    <AnfitrionDeProducto key={producto.clave} producto={producto} ruta={busqueda.get('ruta')} />
  );
}
