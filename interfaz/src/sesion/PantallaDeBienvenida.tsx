import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { m } from 'motion/react';
import { ArrowRight, LoaderCircle } from 'lucide-react';
import { BOTON_DE_MARCA, BOTON_ENLACE } from '../botones';
import { SALIDA_INCOMPLETA, useSesion } from '../estado/sesion';
import { FondoAnimado } from '../FondoAnimado';
import { Escaparate } from '../panel/Escaparate';
import { mensajeDeSesion } from './mensajeDeSesion';

const aparecer = (retraso: number) => ({
  initial: { opacity: 0, y: 14 },
  animate: { opacity: 1, y: 0 },
  transition: { duration: 0.5, delay: retraso },
});

/** The home route for a person who is not signed in: sign-in through the browser and the suite. */
export function PantallaDeBienvenida() {
  const { t } = useTranslation();
  const estado = useSesion((s) => s.estado);
  const error = useSesion((s) => s.error);
  const detalle = useSesion((s) => s.detalle);
  const entrando = estado === 'entrando';
  const mensaje = mensajeDeSesion(t, error, detalle);
  const { entrar, cancelar, salir } = useSesion.getState();
  const [dentro, fijarDentro] = useState(false);

  return (
    <div className="relative h-full overflow-hidden">
      <FondoAnimado />
      <div className="absolute inset-0 overflow-y-auto">
        <div className="mx-auto flex min-h-full max-w-3xl flex-col items-center justify-center gap-8 px-6 py-12 text-center">
          <m.div
            initial={{ opacity: 0, scale: 0.92 }}
            animate={{ opacity: 1, scale: 1 }}
            transition={{ duration: 0.5 }}
          >
            <img src="/marca/logo-quenlora.png" alt="Quenlora" className="h-9 w-auto dark:hidden" />
            <img src="/marca/logo-quenlora-white.png" alt="Quenlora" className="hidden h-9 w-auto dark:block" />
          </m.div>

          <div className="flex flex-col gap-3">
            <m.h1 {...aparecer(0.1)} className="text-3xl font-semibold tracking-tight text-balance">
              {t('bienvenida.titulo')}
            </m.h1>
            <m.p {...aparecer(0.18)} className="mx-auto max-w-lg text-base text-muted text-balance">
              {t('bienvenida.subtitulo')}
            </m.p>
          </div>

          <m.div
            {...aparecer(0.26)}
            onAnimationComplete={() => fijarDentro(true)}
            className="flex flex-col items-center gap-3"
          >
            <button type="button" className={`${BOTON_DE_MARCA} h-11 min-w-60`} disabled={entrando} onClick={() => void entrar()}>
              {entrando ? (
                <>
                  <LoaderCircle className="size-4 animate-spin" aria-hidden="true" />
                  {t('login.esperando')}
                </>
              ) : (
                <>
                  {t('home.signIn')}
                  <ArrowRight className="size-4" aria-hidden="true" />
                </>
              )}
            </button>
            {entrando ? (
              <button type="button" className={BOTON_ENLACE} onClick={() => void cancelar()}>
                {t('login.cancelar')}
              </button>
            ) : (
              <button type="button" className={BOTON_ENLACE} onClick={() => void entrar(true)}>
                {t('login.otraCuenta')}
              </button>
            )}
            {mensaje !== null && (
              <p role="alert" className="max-w-md text-sm text-bad">
                {mensaje}
              </p>
            )}
            {error === SALIDA_INCOMPLETA && (
              <button type="button" className={BOTON_ENLACE} onClick={() => void salir()}>
                {t('login.reintentarSalida')}
              </button>
            )}
          </m.div>

          {/* The tags float once the screen has come in: each floating tag is a layer of its own,
              and forty of them would make the screen's first frame much slower to paint. */}
          <Escaparate flotan={dentro} />

          <p className="text-xs text-faint">{t('bienvenida.pie')}</p>
        </div>
      </div>
    </div>
  );
}
