import { useNavigate } from 'react-router';
import { useSesion } from '../estado/sesion';
import { useEventoNativo } from '../useEventoNativo';

/**
 * A product's web session ended, or the account was deleted: the native side has signed out
 * already. The session is asked again by the page itself (which brings any notice, and never the
 * keyring's prompt) and the home route shown.
 */
export function useAvisosDeSesion(): void {
  const navegar = useNavigate();
  const alTerminar = () => {
    void useSesion
      .getState()
      .recuperar(true)
      .then(() => navegar('/'));
  };
  useEventoNativo('sesion-caducada', alTerminar);
  useEventoNativo('cuenta-eliminada', alTerminar);
}
