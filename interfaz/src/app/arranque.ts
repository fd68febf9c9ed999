import { registrarAvisoDeDescargas } from '../documentos/avisoDeDescarga';
import { registrarAvisoDeGuardado } from '../estado/avisoDeGuardado';
import { useProductos, seguirSesion } from '../estado/productos';
import { seguirConexion, useRed } from '../estado/red';
import { registrarSalidaSinMarca, registrarSalidaTerminada, useSesion } from '../estado/sesion';

let arrancada = false;

/** What the app page starts once, when its script has loaded, before the layout is drawn. */
export function arrancarPaginaDeApp(): void {
  if (arrancada) return;
  arrancada = true;
  seguirSesion(useProductos, useSesion);
  useRed.setState({ enLinea: navigator.onLine });
  seguirConexion(useRed, useProductos, window);
  registrarAvisoDeDescargas();
  registrarAvisoDeGuardado();
  registrarSalidaSinMarca(useSesion);
  registrarSalidaTerminada(useSesion);
  void useSesion.getState().recuperar();
  import('../actualizacion/actualizacion').then(
    (modulo) => modulo.vigilarActualizaciones(),
    () => {},
  );
}
