import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ArrowRight, LoaderCircle } from 'lucide-react';
import { BOTON_DE_MARCA, BOTON_ENLACE } from '../botones';
import { entrada } from '../animacion/entrada';
import { FALLOS_DEL_LLAVERO } from '../errores';
import { SALIDAS_INCOMPLETAS, useSesion } from '../estado/sesion';
import { FondoAnimado } from '../FondoAnimado';
import { Escaparate } from '../panel/Escaparate';
import { useTomarPrimeraPantalla } from '../primera/useTomarPrimeraPantalla';
import { mensajeDeSesion } from './mensajeDeSesion';

const aparecer = (retraso: number) => ({ style: entrada({ retraso, desde: 14 }) });

/** True once the element's entry animations have ended (at once without any). */
function useEntradaTerminada() {
  const elemento = useRef<HTMLDivElement>(null);
  const [terminada, fijarTerminada] = useState(false);
  useEffect(() => {
    let vigente = true;
    const animaciones = elemento.current?.getAnimations?.() ?? [];
    Promise.all(animaciones.map((a) => a.finished)).then(
      () => vigente && fijarTerminada(true),
      () => vigente && fijarTerminada(true),
    );
    return () => {
      vigente = false;
    };
  }, []);
  return { elemento, terminada };
}

/** The home route for a person who is not signed in: sign-in through the browser and the suite. */
export function PantallaDeBienvenida() {
  const { t } = useTranslation();
  const estado = useSesion((s) => s.estado);
  const error = useSesion((s) => s.error);
  const detalle = useSesion((s) => s.detalle);
  const entrando = estado === 'entrando';
  const mensaje = mensajeDeSesion(t, error, detalle);
  const { entrar, cancelar, salir, reintentarElLlavero } = useSesion.getState();
  const estiloDePrimera = useTomarPrimeraPantalla();
  const botones = useEntradaTerminada();

  return (
    <div className="relative h-full overflow-hidden" style={estiloDePrimera}>
      <FondoAnimado />
      <div className="absolute inset-0 overflow-y-auto">
        <div className="mx-auto flex min-h-full max-w-3xl flex-col items-center justify-center gap-8 px-6 py-12 text-center">
          <div className="aparece" style={entrada({ escala: 0.92 })}>
            <img src="/marca/logo-quenlora.png" alt="Quenlora" className="h-9 w-auto dark:hidden" />
            <img
              src="/marca/logo-quenlora-white.png"
              alt="Quenlora"
              className="hidden h-9 w-auto dark:block"
            />
          </div>

          <div className="flex flex-col gap-3">
            <h1
              {...aparecer(0.1)}
              className="aparece text-3xl font-semibold tracking-tight text-balance"
            >
              {t('bienvenida.titulo')}
            </h1>
            <p
              {...aparecer(0.18)}
              className="aparece mx-auto max-w-lg text-base text-muted text-balance"
            >
              {t('bienvenida.subtitulo')}
            </p>
          </div>

          <div
            ref={botones.elemento}
            {...aparecer(0.26)}
            className="aparece flex flex-col items-center gap-3"
          >
            <button
              type="button"
              className={`${BOTON_DE_MARCA} h-11 min-w-60`}
              disabled={entrando}
              onClick={() => void entrar()}
            >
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
            {/* Once the person has started or unlocked the keyring, the step it failed runs
                again (a locked one shows its prompt to unlock it again). */}
            {!entrando && error !== null && FALLOS_DEL_LLAVERO.has(error) && (
              <button
                type="button"
                className={BOTON_ENLACE}
                onClick={() => void reintentarElLlavero()}
              >
                {t('login.reintentarLlavero')}
              </button>
            )}
            {error !== null && SALIDAS_INCOMPLETAS.has(error) && (
              <button type="button" className={BOTON_ENLACE} onClick={() => void salir()}>
                {t('login.reintentarSalida')}
              </button>
            )}
          </div>

          {/* The tags float once the screen has come in: each floating tag is a layer of its own,
              and forty of them would make the screen's first frame much slower to paint. */}
          <Escaparate flotan={botones.terminada} />

          <p className="text-xs text-faint">{t('bienvenida.pie')}</p>
        </div>
      </div>
    </div>
  );
}
