import { useTranslation } from 'react-i18next';
import { Delete } from 'lucide-react';
import type { Tecla, TeclaDeMemoria } from './teclado';

const MEMORIA: readonly TeclaDeMemoria[] = ['MC', 'MR', 'M+', 'M−'];
const FILAS: readonly Tecla[] = [
  'AC',
  '±',
  '%',
  'Backspace',
  '7',
  '8',
  '9',
  '/',
  '4',
  '5',
  '6',
  '*',
  '1',
  '2',
  '3',
  '-',
  '0',
  '.',
  '=',
  '+',
];
const ROTULOS: Partial<Record<Tecla, string>> = { '/': '÷', '*': '×' };

const BASE =
  'grid h-11 place-items-center rounded-lg text-lg font-medium transition hover:brightness-95 active:brightness-90 dark:hover:brightness-125';

function colorDe(tecla: Tecla): string {
  if (tecla === '=') return 'bg-brand-fill text-brand-fg';
  if (/^[\d.]$/.test(tecla)) return 'border border-line bg-card text-fg';
  return 'bg-hover text-fg';
}

/** The memory row and the 4 × 5 grid of keys. */
export function Teclado({
  alPulsar,
  alPulsarMemoria,
}: {
  alPulsar(tecla: Tecla): void;
  alPulsarMemoria(tecla: TeclaDeMemoria): void;
}) {
  const { t } = useTranslation();
  const nombre = (tecla: Tecla) =>
    tecla === 'Backspace'
      ? t('calculadora.borrar')
      : tecla === 'AC'
        ? t('calculadora.limpiar')
        : tecla;
  return (
    <div className="flex flex-col gap-2">
      <div className="grid grid-cols-4 gap-2">
        {MEMORIA.map((tecla) => (
          <button
            key={tecla}
            type="button"
            className="h-8 rounded-md text-sm font-medium text-muted transition-colors hover:bg-hover hover:text-fg"
            onClick={() => alPulsarMemoria(tecla)}
          >
            {tecla}
          </button>
        ))}
      </div>
      <div className="grid grid-cols-4 gap-2">
        {FILAS.map((tecla) => (
          <button
            key={tecla}
            type="button"
            aria-label={nombre(tecla)}
            className={`${BASE} ${colorDe(tecla)}`}
            onClick={() => alPulsar(tecla)}
          >
            {tecla === 'Backspace' ? (
              <Delete className="size-5" aria-hidden="true" />
            ) : (
              (ROTULOS[tecla] ?? tecla)
            )}
          </button>
        ))}
      </div>
    </div>
  );
}
