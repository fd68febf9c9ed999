import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AnimatePresence, m } from 'motion/react';
import { useAnimacionesListas } from '../animacion/Animaciones';
import { nubeDeEtiquetas, type Solucion } from './catalogo';
import { EtiquetasDeServicio } from './EtiquetasDeServicio';
import { nombreDeSolucion, useSoluciones } from './listasPublicas';
import {
  coloresDeTono,
  serviciosConocidos,
  servicioDeClase,
  type ClaveDeServicio,
} from './servicios';
import { TeselaDeServicio } from './TeselaDeServicio';

interface Seleccion {
  servicio: ClaveDeServicio;
  etiqueta: string | null;
}

const SOLUCIONES_EN_LA_FICHA = 12;

// Pill text sizes and border shades, in turns by position, so the cloud does not look ruled.
const ESTILOS_DE_LA_NUBE = [
  'text-sm border-fg/15',
  'text-xs border-fg/10',
  'text-[13px] border-fg/20',
  'text-xs border-fg/15',
  'text-[13px] border-fg/10',
];

function FichaDeServicio({
  seleccion,
  soluciones,
}: {
  seleccion: Seleccion;
  soluciones: Solucion[];
}) {
  const { t } = useTranslation();
  const { servicio, etiqueta } = seleccion;
  const resto = soluciones.length - SOLUCIONES_EN_LA_FICHA;
  return (
    <div className="mt-4 flex flex-col items-start gap-3 rounded-xl border border-line bg-card p-4 text-left shadow-sm">
      <p className="text-sm">{t(`escaparate.lineas.${servicio}`)}</p>
      <EtiquetasDeServicio servicio={servicio} elegida={etiqueta} />
      {servicio === 'crm' && (
        <div className="flex flex-col gap-1.5">
          <p className="text-xs font-medium text-faint">{t('escaparate.solucionesTitulo')}</p>
          <p className="text-xs text-muted">
            {soluciones
              .slice(0, SOLUCIONES_EN_LA_FICHA)
              .map((s) => nombreDeSolucion(t, s))
              .join(' · ')}
            {resto > 0 && (
              <span className="text-faint">
                {' '}
                · {t('escaparate.masSoluciones', { count: resto })}
              </span>
            )}
          </p>
        </div>
      )}
    </div>
  );
}

/**
 * The suite's products and their features, for a person who is not signed in; the tags of the
 * cloud float while `flotan` holds.
 */
export function Escaparate({ flotan }: { flotan: boolean }) {
  const { t } = useTranslation();
  const soluciones = useSoluciones();
  const nube = useMemo(nubeDeEtiquetas, []);
  const [seleccion, fijarSeleccion] = useState<Seleccion | null>(null);
  const raiz = useRef<HTMLElement>(null);
  const haySeleccion = seleccion !== null;
  const animar = useAnimacionesListas();

  useEffect(() => {
    if (!haySeleccion) return undefined;
    const alTeclear = (evento: KeyboardEvent) => {
      if (evento.key === 'Escape') fijarSeleccion(null);
    };
    const alPulsar = (evento: PointerEvent) => {
      if (!raiz.current?.contains(evento.target as Node)) fijarSeleccion(null);
    };
    document.addEventListener('keydown', alTeclear);
    document.addEventListener('pointerdown', alPulsar);
    return () => {
      document.removeEventListener('keydown', alTeclear);
      document.removeEventListener('pointerdown', alPulsar);
    };
  }, [haySeleccion]);

  const pie =
    seleccion?.etiqueta != null
      ? `${t(`escaparate.etiquetas.${seleccion.servicio}.${seleccion.etiqueta}`)} · ${t(`escaparate.detalle.${seleccion.servicio}.${seleccion.etiqueta}`)}`
      : t('escaparate.ayuda');

  return (
    <section ref={raiz} className="flex w-full flex-col items-center gap-4">
      <h2 className="text-sm font-medium text-muted">{t('escaparate.titulo')}</h2>

      <div className="w-full">
        <ul aria-label={t('bienvenida.funciones')} className="flex flex-wrap justify-center gap-2">
          {serviciosConocidos.map(({ servicio, tono, icono }) => {
            const elegido = seleccion?.servicio === servicio;
            const { brillo } = coloresDeTono(tono);
            return (
              <li key={servicio}>
                <button
                  type="button"
                  aria-pressed={elegido}
                  onClick={() =>
                    fijarSeleccion(
                      elegido ? null : { servicio: servicio as ClaveDeServicio, etiqueta: null },
                    )
                  }
                  className="flex items-center gap-2 rounded-full border border-line bg-card py-1 pr-3 pl-1 text-sm font-medium shadow-sm transition hover:bg-hover"
                  style={{
                    boxShadow: elegido
                      ? `0 0 0 2px ${brillo}, 0 6px 18px -6px ${brillo}`
                      : undefined,
                    opacity: haySeleccion && !elegido ? 0.5 : 1,
                  }}
                >
                  <TeselaDeServicio tono={tono} icono={icono} tamano="sm" />
                  {t(`producto.nombre.${servicio}`)}
                </button>
              </li>
            );
          })}
        </ul>

        {/* Until the animation code has arrived the card simply opens and closes. */}
        {!animar && seleccion && (
          <div className="overflow-hidden px-1 pb-1">
            <FichaDeServicio seleccion={seleccion} soluciones={soluciones} />
          </div>
        )}
        <AnimatePresence mode="wait" initial={false}>
          {animar && seleccion && (
            <m.div
              key={seleccion.servicio}
              initial={{ height: 0, opacity: 0 }}
              animate={{ height: 'auto', opacity: 1 }}
              exit={{ height: 0, opacity: 0 }}
              transition={{ duration: 0.25 }}
              className="overflow-hidden px-1 pb-1"
            >
              <FichaDeServicio seleccion={seleccion} soluciones={soluciones} />
            </m.div>
          )}
        </AnimatePresence>
      </div>

      <ul
        aria-label={t('escaparate.nube')}
        className="flex flex-wrap justify-center gap-x-2 gap-y-2.5"
      >
        {nube.map(({ servicio, etiqueta }, posicion) => {
          const { brillo } = coloresDeTono(servicioDeClase(servicio).tono);
          return (
            <li key={`${servicio}.${etiqueta}`}>
              <button
                type="button"
                onClick={() => fijarSeleccion({ servicio, etiqueta })}
                className={`${flotan ? 'flota ' : ''}flex items-center gap-1.5 rounded-full border bg-card/70 px-2.5 py-0.5 text-muted transition hover:text-fg ${ESTILOS_DE_LA_NUBE[posicion % ESTILOS_DE_LA_NUBE.length]}`}
                style={{
                  animationDuration: `${5 + (posicion % 4)}s`,
                  opacity: haySeleccion && seleccion.servicio !== servicio ? 0.7 : 1,
                }}
              >
                <span
                  aria-hidden="true"
                  className="size-1.5 rounded-full"
                  style={{ background: brillo }}
                />
                {t(`escaparate.etiquetas.${servicio}.${etiqueta}`)}
              </button>
            </li>
          );
        })}
      </ul>

      <p aria-live="polite" className="min-h-5 max-w-lg text-sm text-muted">
        {pie}
      </p>
    </section>
  );
}
