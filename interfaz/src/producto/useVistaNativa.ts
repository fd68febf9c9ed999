import { useEffect, useRef, type RefObject } from 'react';
import { tipoDeErrorDeSesion } from '../errores';
import { hayCapaAbierta, useInterfaz } from '../estado/interfaz';
import { invocar } from '../puente';
import { secuenciaDeProductos } from './secuencia';
import { seguirZona, type SeguimientoDeZona } from './zona';

function ocultar(): void {
  invocar('ocultar_producto', { secuencia: secuenciaDeProductos.siguiente() }).catch(() => {});
}

/**
 * Keeps the product's native view over `elemento` while the calling view is drawn: opened at
 * its zone when drawn, moved when the zone changes, hidden under every overlay and when the
 * view goes. `ruta` is handed to the first open only. The caller is keyed by the product key,
 * so a new key is a leave followed by a new entry. A failed opening is told with its error
 * kind; the answer is the function that opens the product again (no overlay open), told
 * whether it does so by itself, with nobody's click behind it.
 */
export function useVistaNativa(
  clave: string,
  elemento: RefObject<HTMLElement | null>,
  ruta: string | null,
  alMostrarse: () => void,
  alFallar: (tipo: string) => void,
): (automatica?: boolean) => void {
  const capa = useInterfaz(hayCapaAbierta);
  const rutaPendiente = useRef(ruta);
  const seguimiento = useRef<SeguimientoDeZona | null>(null);
  // The overlay state last acted on; null until the view has been entered.
  const capaAtendida = useRef<boolean | null>(null);
  const mostrado = useRef(alMostrarse);
  mostrado.current = alMostrarse;
  const fallido = useRef(alFallar);
  fallido.current = alFallar;

  const abrir = (automatica = false) => {
    const zona = seguimiento.current?.medir();
    if (!zona) return;
    const rutaDeEstaVez = rutaPendiente.current;
    rutaPendiente.current = null;
    invocar('abrir_producto', {
      clave,
      zona,
      oscuro: document.documentElement.classList.contains('dark'),
      agente: navigator.userAgent,
      ruta: rutaDeEstaVez,
      secuencia: secuenciaDeProductos.siguiente(),
      // The native side spends a refresh token on an opening that nobody clicked for only
      // within the product's bound.
      ...(automatica ? { automatica: true } : {}),
    }).then(
      (yaCargado) => {
        if (yaCargado === true && seguimiento.current !== null) mostrado.current();
      },
      (rechazo: unknown) => {
        if (seguimiento.current !== null) fallido.current(tipoDeErrorDeSesion(rechazo));
      },
    );
  };

  useEffect(() => {
    const nodo = elemento.current;
    if (!nodo) return undefined;
    seguimiento.current = seguirZona(
      nodo,
      (zona) => void invocar('mover_producto', { zona }).catch(() => {}),
    );
    const hayCapa = hayCapaAbierta(useInterfaz.getState());
    capaAtendida.current = hayCapa;
    if (hayCapa) ocultar();
    else abrir();
    return () => {
      seguimiento.current?.parar();
      seguimiento.current = null;
      capaAtendida.current = null;
      ocultar();
    };
    // Entered once per key: the caller is keyed by it.
  }, []);

  useEffect(() => {
    if (capaAtendida.current === null || capaAtendida.current === capa) return;
    capaAtendida.current = capa;
    if (capa) ocultar();
    else abrir();
  }, [capa]);

  return (automatica = false) => {
    if (capaAtendida.current === false) abrir(automatica);
  };
}
