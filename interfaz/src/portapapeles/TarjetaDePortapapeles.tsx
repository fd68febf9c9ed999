import { useTranslation } from 'react-i18next';
import { Check, Copy, Star, Trash2 } from 'lucide-react';
import type { ElementoPortapapeles } from '../registros';

const ICONO =
  'grid size-7 place-items-center rounded-md text-muted transition-colors hover:bg-hover hover:text-fg';

/** One entry: its text copies it back; pin, copy and delete below. */
export function TarjetaDePortapapeles({
  entrada,
  copiada,
  alCopiar,
  alFijar,
  alBorrar,
}: {
  entrada: ElementoPortapapeles;
  copiada: boolean;
  alCopiar(): void;
  alFijar(): void;
  alBorrar(): void;
}) {
  const { t } = useTranslation();
  const fijar = t(entrada.fijado ? 'portapapeles.desfijar' : 'portapapeles.fijar');
  return (
    <li className="rounded-lg border border-line bg-card">
      <button
        type="button"
        title={t('portapapeles.copiarYVolver')}
        className="block w-full rounded-t-lg px-3 pt-2 text-left text-sm transition-colors hover:bg-hover"
        // The focus stays in the product, where the text is about to be pasted.
        onMouseDown={(evento) => evento.preventDefault()}
        onClick={alCopiar}
      >
        <span className="line-clamp-2 break-words">{entrada.texto}</span>
      </button>
      <div className="flex items-center gap-0.5 px-2 pb-1.5 pt-1">
        <span
          className={`min-w-0 flex-1 truncate px-1 text-xs ${copiada ? 'text-ok' : 'text-faint'}`}
        >
          {t(copiada ? 'portapapeles.copiado' : 'portapapeles.copiar')}
        </span>
        <button type="button" aria-label={fijar} title={fijar} className={ICONO} onClick={alFijar}>
          <Star
            className={`size-3.5 ${entrada.fijado ? 'fill-current text-warn' : ''}`}
            aria-hidden="true"
          />
        </button>
        <button
          type="button"
          aria-label={t('portapapeles.copiar')}
          title={t('portapapeles.copiar')}
          className={ICONO}
          onClick={alCopiar}
        >
          {copiada ? (
            <Check className="size-3.5 text-ok" aria-hidden="true" />
          ) : (
            <Copy className="size-3.5" aria-hidden="true" />
          )}
        </button>
        <button
          type="button"
          aria-label={t('portapapeles.borrar')}
          title={t('portapapeles.borrar')}
          className={ICONO}
          onClick={alBorrar}
        >
          <Trash2 className="size-3.5" aria-hidden="true" />
        </button>
      </div>
    </li>
  );
}
