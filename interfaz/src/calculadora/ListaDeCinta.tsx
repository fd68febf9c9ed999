import { useTranslation } from 'react-i18next';
import { Copy } from 'lucide-react';
import { BOTON_DISCRETO, BOTON_ENLACE } from '../botones';
import type { EntradaDeCinta } from './cinta';
import { formatoDePantalla } from './formato';

/** The last results, newest first, each to copy or to reuse. */
export function ListaDeCinta({
  cinta,
  alLimpiar,
  alCopiar,
  alReutilizar,
}: {
  cinta: readonly EntradaDeCinta[];
  alLimpiar(): void;
  alCopiar(valor: number): void;
  alReutilizar(valor: number): void;
}) {
  const { t, i18n } = useTranslation();
  return (
    <div className="flex flex-col gap-2">
      <button type="button" className={`${BOTON_DISCRETO} self-end`} onClick={alLimpiar}>
        {t('calculadora.limpiar')}
      </button>
      <ul className="flex flex-col gap-2">
        {cinta.map((entrada, indice) => (
          <li
            key={indice}
            className="flex items-center gap-2 rounded-lg border border-line bg-card px-3 py-2"
          >
            <div className="flex min-w-0 flex-1 flex-col">
              <span className="truncate text-xs text-muted" title={entrada.detalle}>
                {entrada.detalle}
              </span>
              <span className="truncate text-base font-semibold tabular-nums">
                {formatoDePantalla(entrada.valor, i18n.language)}
                {entrada.porcentaje && ' %'}
              </span>
            </div>
            <button
              type="button"
              aria-label={t('calculadora.copiar')}
              title={t('calculadora.copiar')}
              className="grid size-8 shrink-0 place-items-center rounded-md text-muted transition-colors hover:bg-hover hover:text-fg"
              onClick={() => alCopiar(entrada.valor)}
            >
              <Copy className="size-4" aria-hidden="true" />
            </button>
            <button
              type="button"
              className={`${BOTON_ENLACE} shrink-0`}
              onClick={() => alReutilizar(entrada.valor)}
            >
              {t('calculadora.reutilizar')}
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
