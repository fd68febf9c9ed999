import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router';
import { useInterfaz } from '../estado/interfaz';
import { useProductos } from '../estado/productos';
import { useSesion } from '../estado/sesion';
import { escucharMientras, invocar } from '../puente';
import { destinoDeEnlace, leerEnlace, type EnlaceAbrir } from './enlaces';
import { irAProducto } from './irAProducto';

/**
 * Deep links that ask to open a product, for the whole page life: the one the native side kept
 * before the page started and every later one, opened once someone is signed in and the list
 * has loaded.
 */
export function useEnlacesPendientes(): void {
  const navegar = useNavigate();
  const navegarActual = useRef(navegar);
  navegarActual.current = navegar;

  useEffect(() => {
    let pendiente: EnlaceAbrir | null = null;
    const intentar = () => {
      if (pendiente === null) return;
      const destino = destinoDeEnlace(pendiente, {
        quiosco: useInterfaz.getState().quiosco,
        estado: useSesion.getState().estado,
        lista: useProductos.getState().lista,
      });
      if (destino === 'esperar') return;
      const enlace = pendiente;
      pendiente = null;
      if (destino === 'abrir') irAProducto(enlace.clave, navegarActual.current, enlace.ruta);
    };
    const recibir = (carga: unknown) => {
      const enlace = leerEnlace(carga);
      if (enlace === null) return;
      pendiente = enlace;
      intentar();
    };

    const dejarDeEscuchar = escucharMientras('abrir-producto', recibir);
    let vigente = true;
    invocar('enlace_pendiente', {}).then(
      (enlace) => vigente && recibir(enlace),
      () => {},
    );
    const sinSesion = useSesion.subscribe((a, b) => a.estado !== b.estado && intentar());
    const sinLista = useProductos.subscribe((a, b) => a.lista !== b.lista && intentar());
    return () => {
      vigente = false;
      dejarDeEscuchar();
      sinSesion();
      sinLista();
    };
  }, []);
}
