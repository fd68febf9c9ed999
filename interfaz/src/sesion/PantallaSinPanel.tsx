import { useTranslation } from 'react-i18next';
import { CloudOff, RotateCw } from 'lucide-react';
import { BOTON_DE_MARCA, BOTON_ENLACE } from '../botones';
import { useSesion } from '../estado/sesion';
import { mensajeDeSesion } from './mensajeDeSesion';

/**
 * The home route while a stored session could not be resumed: the person is still signed in,
 * the store retries by itself, and the button asks again at once.
 */
export function PantallaSinPanel() {
  const { t } = useTranslation();
  const error = useSesion((s) => s.error);
  const { reintentar, entrar } = useSesion.getState();
  return (
    <div className="grid h-full place-items-center px-6">
      <div className="flex max-w-md flex-col items-center gap-4 text-center">
        <CloudOff className="size-8 text-warn" aria-hidden="true" />
        <h1 className="text-xl font-semibold tracking-tight text-balance">
          {t('login.sinPanel.titulo')}
        </h1>
        <p role="alert" className="text-sm text-muted text-balance">
          {mensajeDeSesion(t, error, null)} {t('login.sinPanel.cuerpo')}
        </p>
        <button
          type="button"
          className={`${BOTON_DE_MARCA} h-10 min-w-48`}
          onClick={() => void reintentar()}
        >
          <RotateCw className="size-4" aria-hidden="true" />
          {t('red.reintentar')}
        </button>
        <button type="button" className={BOTON_ENLACE} onClick={() => void entrar(true)}>
          {t('login.otraCuenta')}
        </button>
      </div>
    </div>
  );
}
