import type { TFunction } from 'i18next';
import { useTranslation } from 'react-i18next';
import { LockKeyhole } from 'lucide-react';
import { entrada } from '../animacion/entrada';
import { BOTON_DE_MARCA, BOTON_ENLACE } from '../botones';
import { useSesion } from '../estado/sesion';
import { mensajeDeSesion } from './mensajeDeSesion';

/** Why the lock is still shut, after a verification or a sign-in did not open it. */
function motivo(t: TFunction, error: string): string {
  if (error === 'sin_verificacion') return t('bloqueo.sinVerificacion');
  // The panel's answer did not prove that the password was just typed.
  if (error === 'bloqueada') return t('bloqueo.sinInicioReciente');
  return mensajeDeSesion(t, error, null) ?? '';
}

/**
 * The home route while the lock on open waits for the person's verification. When this device
 * cannot show the verification now, or a sign-in did not open the lock, it says why and offers
 * signing in again through the browser, which asks for the account's password and opens the
 * lock too.
 */
export default function PantallaDeBloqueo() {
  const { t } = useTranslation();
  const { desbloquear, entrar, salir } = useSesion.getState();
  const error = useSesion((s) => s.error);
  const sinVerificacion = error !== null;
  return (
    <div className="grid h-full place-items-center overflow-y-auto p-6">
      <div
        style={entrada({ desde: 8, duracion: 0.3 })}
        className="aparece flex max-w-sm flex-col items-center gap-4 text-center"
      >
        <span className="grid size-14 place-items-center rounded-2xl border border-line bg-card shadow-sm">
          <LockKeyhole className="size-6 text-muted" aria-hidden="true" />
        </span>
        <div className="flex flex-col gap-1.5">
          <h1 className="text-xl font-semibold">{t('bloqueo.titulo')}</h1>
          {sinVerificacion ? (
            <p role="alert" className="text-muted">
              {motivo(t, error)}
            </p>
          ) : (
            <p className="text-muted">{t('bloqueo.cuerpo')}</p>
          )}
        </div>
        {sinVerificacion ? (
          <>
            <button type="button" className={BOTON_DE_MARCA} onClick={() => void entrar(true)}>
              {t('bloqueo.entrarEnElNavegador')}
            </button>
            <button type="button" className={BOTON_ENLACE} onClick={() => void desbloquear()}>
              {t('bloqueo.reintentar')}
            </button>
          </>
        ) : (
          <button type="button" className={BOTON_DE_MARCA} onClick={() => void desbloquear()}>
            {t('bloqueo.desbloquear')}
          </button>
        )}
        {/* Drops the stored session: the next sign-in asks for the account. */}
        <button type="button" className={BOTON_ENLACE} onClick={() => void salir()}>
          {t('bloqueo.otraCuenta')}
        </button>
      </div>
    </div>
  );
}
