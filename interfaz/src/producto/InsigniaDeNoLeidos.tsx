import { useTranslation } from 'react-i18next';
import { clasificarServicio } from '../panel/servicios';
import type { Producto } from '../registros';
import { useNoLeidos } from './noLeidos';

/** The count a mail product's badge shows, or null when it shows none. */
export function cuentaDeInsignia(producto: Producto, total: number | null): number | null {
  return clasificarServicio(producto) === 'correo' && typeof total === 'number' && total !== 0
    ? total
    : null;
}

/** The unread-mail pill of the mail product; `id` names its hidden text for the button it sits in. */
export function InsigniaDeNoLeidos({ producto, id }: { producto: Producto; id?: string }) {
  const { t } = useTranslation();
  const cuenta = cuentaDeInsignia(producto, useNoLeidos());
  if (cuenta === null) return null;
  const texto = t('producto.correo.noLeidos', { count: cuenta });
  return (
    <span
      title={texto}
      className="inline-flex h-4 min-w-4 shrink-0 items-center justify-center rounded-full bg-brand-fill px-1 text-[10px] leading-none font-semibold text-brand-fg tabular-nums"
    >
      <span aria-hidden="true">{cuenta}</span>
      <span id={id} className="sr-only">
        {texto}
      </span>
    </span>
  );
}
