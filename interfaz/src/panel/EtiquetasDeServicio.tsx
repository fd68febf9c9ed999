import { useTranslation } from 'react-i18next';
import {
  coloresDeTono,
  etiquetasDeServicio,
  servicioDeClase,
  type ClaveDeServicio,
} from './servicios';

/** A service's feature tags as chips with a dot in its glow colour; `elegida` gets a ring. */
export function EtiquetasDeServicio({
  servicio,
  elegida = null,
}: {
  servicio: ClaveDeServicio;
  elegida?: string | null;
}) {
  const { t } = useTranslation();
  const { brillo } = coloresDeTono(servicioDeClase(servicio).tono);
  return (
    <ul className="flex flex-wrap gap-1.5">
      {etiquetasDeServicio[servicio].map((etiqueta) => (
        <li
          key={etiqueta}
          className="inline-flex items-center gap-1.5 rounded-full border border-line bg-card px-2.5 py-0.5 text-xs"
          style={etiqueta === elegida ? { boxShadow: `0 0 0 2px ${brillo}` } : undefined}
        >
          <span
            aria-hidden="true"
            className="size-1.5 rounded-full"
            style={{ background: brillo }}
          />
          {t(`escaparate.etiquetas.${servicio}.${etiqueta}`)}
        </li>
      ))}
    </ul>
  );
}
