import type { CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import { ArrowUpRight } from 'lucide-react';
import { entrada } from '../animacion/entrada';
import { TECLA } from '../botones';
import { InsigniaDeNoLeidos } from '../producto/InsigniaDeNoLeidos';
import type { Producto } from '../registros';
import { nombreDeSolucion, useSoluciones } from './listasPublicas';
import { claseDeServicio, coloresDeTono } from './servicios';
import { TeselaDeServicio } from './TeselaDeServicio';

const SOLUCIONES_EN_LA_TARJETA = 6;
const TARJETAS_CON_ATAJO = 8;

function SolucionesDeSerie() {
  const { t } = useTranslation();
  const soluciones = useSoluciones();
  const resto = soluciones.length - SOLUCIONES_EN_LA_TARJETA;
  const chip = 'rounded-full border border-line px-2 py-0.5 text-[11px] text-muted';
  return (
    <div className="flex flex-col gap-1.5">
      <p className="text-[11px] font-medium tracking-wide text-faint uppercase">
        {t('panel.solucionesDeSerie')}
      </p>
      <ul className="flex flex-wrap gap-1">
        {soluciones.slice(0, SOLUCIONES_EN_LA_TARJETA).map((s) => (
          <li key={s.id} className={chip}>
            {nombreDeSolucion(t, s)}
          </li>
        ))}
        {resto > 0 && <li className={chip}>{t('escaparate.masSoluciones', { count: resto })}</li>}
      </ul>
    </div>
  );
}

/** One product of the person on the home panel; `posicion` counts from 0 in list order. */
export function TarjetaDeProducto({
  producto,
  posicion,
  alAbrir,
}: {
  producto: Producto;
  posicion: number;
  alAbrir(): void;
}) {
  const { t } = useTranslation();
  const servicio = claseDeServicio(producto);
  const { brillo } = coloresDeTono(servicio.tono);
  return (
    // The entrance moves the wrapper, so that the hover lift and the press (CSS) stay free.
    <div
      className="aparece"
      style={entrada({ retraso: 0.12 + posicion * 0.06, desde: 10, duracion: 0.4 })}
    >
      <button
        type="button"
        onClick={alAbrir}
        style={{ '--brillo': brillo } as CSSProperties}
        className="group flex h-full min-h-36 w-full flex-col gap-3 rounded-xl border border-line bg-card p-4 text-left shadow-sm transition duration-200 hover:-translate-y-[3px] hover:border-[var(--brillo)] hover:shadow-[0_12px_28px_-12px_var(--brillo)] active:scale-[0.985]"
      >
        <span className="flex items-start justify-between">
          <TeselaDeServicio tono={servicio.tono} icono={servicio.icono} />
          <ArrowUpRight
            className="size-4 text-faint opacity-0 transition-opacity group-hover:opacity-100"
            aria-hidden="true"
          />
        </span>
        <span className="flex min-w-0 items-center gap-2">
          <span className="truncate font-medium">{producto.nombre}</span>
          <InsigniaDeNoLeidos producto={producto} />
          {posicion < TARJETAS_CON_ATAJO && (
            <kbd className={`${TECLA} ml-auto shrink-0`}>Ctrl {posicion + 2}</kbd>
          )}
        </span>
        <span className="line-clamp-2 text-sm text-muted">
          {t(`producto.desc.${servicio.servicio}`, { nombre: producto.nombre })}
        </span>
        {servicio.servicio === 'crm' && <SolucionesDeSerie />}
      </button>
    </div>
  );
}
