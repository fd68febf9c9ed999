import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router';
import { useInterfaz } from '../estado/interfaz';
import { useProductos } from '../estado/productos';
import { useSesion } from '../estado/sesion';
import { clasificarServicio } from '../panel/servicios';
import { escucharMientras, invocar } from '../puente';
import { irAProducto, RUTA_DE_CAJA } from './irAProducto';

/**
 * Register mode at start: asked once per page load, the first time a signed-in person's list
 * is not empty; when it is on, the kiosk layout takes over and the till opens. Leaving register
 * mode (the native side's event) goes back to the home route with the whole layout.
 */
export function useModoTpvAlEntrar(): void {
  const navegar = useNavigate();
  const navegarActual = useRef(navegar);
  navegarActual.current = navegar;
  const preguntado = useRef(false);

  useEffect(() => {
    let vigente = true;
    const comprobar = () => {
      if (preguntado.current) return;
      if (useSesion.getState().estado !== 'dentro' || useProductos.getState().lista.length === 0)
        return;
      preguntado.current = true;
      // Only whether it is on: asking whether a verification could be shown touches the
      // system's authentication agents, which is left for when the answer is shown.
      invocar('modo_tpv_estado', { conDisponibilidad: false }).then(
        (respuesta) => {
          if (!vigente || respuesta?.activo !== true) return;
          const caja = useProductos
            .getState()
            .lista.find((p) => clasificarServicio(p) === 'facturacion');
          if (!caja) return;
          useInterfaz.getState().fijarQuiosco(true);
          invocar('quiosco_aplicar', { activo: true }).catch(() => {});
          irAProducto(caja.clave, navegarActual.current, RUTA_DE_CAJA);
        },
        () => {},
      );
    };
    const dejarDeEscuchar = escucharMientras('modo-tpv-salida', () => {
      useInterfaz.getState().fijarQuiosco(false);
      navegarActual.current('/');
    });
    const sinSesion = useSesion.subscribe(comprobar);
    const sinLista = useProductos.subscribe(comprobar);
    comprobar();
    return () => {
      vigente = false;
      dejarDeEscuchar();
      sinSesion();
      sinLista();
    };
  }, []);
}
