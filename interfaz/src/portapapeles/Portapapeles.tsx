import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Calculator, ChevronRight, ClipboardList } from 'lucide-react';
import { BOTON_DISCRETO } from '../botones';
import { useInterfaz } from '../estado/interfaz';
import { invocar } from '../puente';
import type { ElementoPortapapeles } from '../registros';
import { crearCaptura } from './captura';
import { alternarFijado, borrar, capturar } from './lista';
import { TarjetaDePortapapeles } from './TarjetaDePortapapeles';

const MARCA_DE_COPIA_MS = 1600;
const BOTON_DE_TIRA = 'grid size-7 place-items-center rounded-md transition-colors';

const esAtajo = (e: KeyboardEvent) =>
  (e.ctrlKey || e.metaKey) && e.shiftKey && !e.altKey && e.key.toLowerCase() === 'v';

/**
 * The clipboard history at the right of the main window. It collects what is copied anywhere
 * while it exists, open or not; the list lives only in this page.
 */
export default function Portapapeles() {
  const { t } = useTranslation();
  const abierto = useInterfaz((s) => s.portapapelesAbierto);
  const [lista, fijarLista] = useState<ElementoPortapapeles[]>([]);
  const [automatico, fijarAutomatico] = useState(true);
  const [error, fijarError] = useState(false);
  const [copiada, fijarCopiada] = useState<string | null>(null);
  const [captura] = useState(() =>
    crearCaptura({
      leer: () => invocar('portapapeles_leer', {}),
      alCapturar: (texto) => fijarLista((previa) => capturar(previa, texto)),
      alFallar: fijarError,
    }),
  );
  const temporizador = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => {
    if (!automatico) return undefined;
    captura.encender();
    return captura.apagar;
  }, [automatico, captura]);

  useEffect(() => {
    const alTeclear = (evento: KeyboardEvent) => {
      if (!esAtajo(evento)) return;
      evento.preventDefault();
      const { portapapelesAbierto, abrirPortapapeles } = useInterfaz.getState();
      abrirPortapapeles(!portapapelesAbierto);
    };
    window.addEventListener('keydown', alTeclear);
    return () => {
      window.removeEventListener('keydown', alTeclear);
      if (temporizador.current) clearTimeout(temporizador.current);
    };
  }, []);

  const copiar = async (entrada: ElementoPortapapeles) => {
    try {
      await invocar('portapapeles_escribir', { texto: entrada.texto });
    } catch {
      fijarError(true);
      return;
    }
    fijarCopiada(entrada.id);
    if (temporizador.current) clearTimeout(temporizador.current);
    temporizador.current = setTimeout(
      () => fijarCopiada((actual) => (actual === entrada.id ? null : actual)),
      MARCA_DE_COPIA_MS,
    );
    await invocar('enfocar_producto', {}).catch(() => {});
  };

  const { abrirPortapapeles, abrirCalculadora } = useInterfaz.getState();

  return (
    <aside
      aria-label={t('portapapeles.titulo')}
      className={`flex shrink-0 border-l border-line bg-surface ${abierto ? 'w-80 max-w-[75vw]' : 'w-9'}`}
    >
      <div className="flex w-9 shrink-0 flex-col items-center gap-1 py-2">
        <button
          type="button"
          aria-label={t('portapapeles.mostrar')}
          title={t('portapapeles.mostrar')}
          aria-pressed={abierto}
          className={`${BOTON_DE_TIRA} ${abierto ? 'bg-active text-fg' : 'text-muted hover:bg-hover hover:text-fg'}`}
          onClick={() => abrirPortapapeles(!abierto)}
        >
          <ClipboardList className="size-4" aria-hidden="true" />
        </button>
        <button
          type="button"
          aria-label={t('calculadora.abrir')}
          title={t('calculadora.abrir')}
          className={`${BOTON_DE_TIRA} text-muted hover:bg-hover hover:text-fg`}
          onClick={() => abrirCalculadora(true)}
        >
          <Calculator className="size-4" aria-hidden="true" />
        </button>
      </div>
      {abierto && (
        <div className="flex min-w-0 flex-1 flex-col border-l border-line">
          <header className="flex items-center gap-2 px-3 py-2">
            <ClipboardList className="size-4 text-muted" aria-hidden="true" />
            <h2 className="min-w-0 flex-1 truncate text-sm font-semibold">
              {t('portapapeles.titulo')}
            </h2>
            <button
              type="button"
              aria-label={t('portapapeles.ocultar')}
              title={t('portapapeles.ocultar')}
              className={`${BOTON_DE_TIRA} text-muted hover:bg-hover hover:text-fg`}
              onClick={() => abrirPortapapeles(false)}
            >
              <ChevronRight className="size-4" aria-hidden="true" />
            </button>
          </header>
          <div className="flex flex-col gap-1 border-b border-line px-3 pb-3">
            <label className="flex items-center gap-2 text-sm">
              <input
                type="checkbox"
                className="size-4 accent-[var(--color-brand-fill)]"
                checked={automatico}
                onChange={(e) => fijarAutomatico(e.target.checked)}
              />
              {t('portapapeles.automatico')}
            </label>
            <p className="text-xs text-muted">{t('portapapeles.sesion')}</p>
            {error && (
              <p role="status" className="text-xs text-bad">
                {t('portapapeles.error')}
              </p>
            )}
          </div>
          {lista.length === 0 ? (
            <p className="grid flex-1 place-items-center px-6 text-center text-sm text-muted">
              {t('portapapeles.vacio')}
            </p>
          ) : (
            <>
              <ul className="flex min-h-0 flex-1 flex-col gap-2 overflow-y-auto p-3">
                {lista.map((entrada) => (
                  <TarjetaDePortapapeles
                    key={entrada.id}
                    entrada={entrada}
                    copiada={copiada === entrada.id}
                    alCopiar={() => void copiar(entrada)}
                    alFijar={() => fijarLista((previa) => alternarFijado(previa, entrada.id))}
                    alBorrar={() => fijarLista((previa) => borrar(previa, entrada.id))}
                  />
                ))}
              </ul>
              <div className="border-t border-line p-3">
                <button
                  type="button"
                  className={`${BOTON_DISCRETO} w-full justify-center`}
                  onClick={() => fijarLista([])}
                >
                  {t('portapapeles.limpiar')}
                </button>
              </div>
            </>
          )}
        </div>
      )}
    </aside>
  );
}
