import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Copy, X } from 'lucide-react';
import { invocar, ocultarVentana } from '../puente';
import { cargarCinta, guardarCinta } from './cinta';
import { textoDeNumero } from './expresion';
import { FormularioDeEmpresa, type CamposDeEmpresa } from './FormularioDeEmpresa';
import { formatoDePantalla, textoParaCopiar } from './formato';
import { ListaDeCinta } from './ListaDeCinta';
import { calcularOperacion, esPorcentual, leerNumero } from './operaciones';
import { Teclado } from './Teclado';
import {
  anotarResultado,
  pulsarMemoria,
  pulsarTecla,
  valorActual,
  type EstadoDeTeclado,
  type Tecla,
} from './teclado';

type Modo = 'teclado' | 'empresa' | 'cinta';
const MODOS: readonly Modo[] = ['teclado', 'empresa', 'cinta'];

interface EstadoDePagina extends EstadoDeTeclado, CamposDeEmpresa {
  modo: Modo;
  copiado: boolean;
}

const COPIADO_MS = 1500;
const TECLAS_DEL_TECLADO = new Set([
  '0',
  '1',
  '2',
  '3',
  '4',
  '5',
  '6',
  '7',
  '8',
  '9',
  '.',
  '+',
  '-',
  '*',
  '/',
  '%',
  '=',
  'Backspace',
  'AC',
]);
const ALIAS: Record<string, string> = { Enter: '=', Escape: 'AC', ',': '.' };

function estadoInicial(): EstadoDePagina {
  return {
    expresion: '',
    resultado: null,
    memoria: 0,
    modo: 'teclado',
    operacion: 'iva',
    campoA: '',
    campoB: '21',
    cinta: cargarCinta(),
    error: false,
    copiado: false,
  };
}

const enCampo = (objetivo: EventTarget | null) =>
  objetivo instanceof HTMLElement && objetivo.closest('input, select, textarea') !== null;

const BOTON_ICONO =
  'grid size-8 shrink-0 place-items-center rounded-md text-muted transition-colors hover:bg-hover hover:text-fg';

/** The page of the calculator window. */
export default function Calculadora() {
  const { t, i18n } = useTranslation();
  const [estado, fijarEstado] = useState(estadoInicial);
  const temporizador = useRef<ReturnType<typeof setTimeout> | null>(null);
  const cambiar = (cambio: Partial<EstadoDePagina>) => fijarEstado((e) => ({ ...e, ...cambio }));

  useEffect(() => guardarCinta(estado.cinta), [estado.cinta]);
  useEffect(
    () => () => {
      if (temporizador.current) clearTimeout(temporizador.current);
    },
    [],
  );

  const pulsar = useCallback((tecla: Tecla) => fijarEstado((e) => pulsarTecla(e, tecla)), []);

  // Listening from the commit that shows the keys: the window opens in front with the keyboard,
  // and a passive effect runs in a later task of the page, after a key typed at once may have
  // come and gone.
  useLayoutEffect(() => {
    if (estado.modo !== 'teclado') return undefined;
    const alTeclear = (evento: KeyboardEvent) => {
      if (evento.ctrlKey || evento.metaKey || evento.altKey || enCampo(evento.target)) return;
      const tecla = ALIAS[evento.key] ?? evento.key;
      if (!TECLAS_DEL_TECLADO.has(tecla)) return;
      evento.preventDefault();
      pulsar(tecla as Tecla);
    };
    document.addEventListener('keydown', alTeclear);
    return () => document.removeEventListener('keydown', alTeclear);
  }, [estado.modo, pulsar]);

  const copiar = (valor: number) => {
    invocar('portapapeles_escribir', { texto: textoParaCopiar(valor, i18n.language) })
      .then(() => {
        cambiar({ copiado: true });
        if (temporizador.current) clearTimeout(temporizador.current);
        temporizador.current = setTimeout(() => cambiar({ copiado: false }), COPIADO_MS);
        return invocar('enfocar_producto', {});
      })
      .catch(() => cambiar({ error: true }));
  };

  const resolver = () =>
    fijarEstado((e) => {
      const a = leerNumero(e.campoA);
      const b = leerNumero(e.campoB);
      const valor = a === null || b === null ? null : calcularOperacion(e.operacion, a, b);
      const detalle = `${t(`calculadora.operaciones.${e.operacion}`)} · ${e.campoA} / ${e.campoB}`;
      return anotarResultado(e, valor, detalle, esPorcentual(e.operacion));
    });

  const actual = valorActual(estado);
  const pantalla = formatoDePantalla(actual, i18n.language);
  const estadoTexto = estado.error
    ? t('calculadora.error')
    : estado.copiado
      ? t('calculadora.copiado')
      : '';

  return (
    <div className="flex h-full flex-col bg-canvas text-fg">
      <header className="flex items-center justify-between px-4 pb-1 pt-3">
        <h1 className="text-sm font-semibold">{t('calculadora.titulo')}</h1>
        <button
          type="button"
          aria-label={t('ajustes.cerrar')}
          title={t('ajustes.cerrar')}
          className={BOTON_ICONO}
          onClick={() => void ocultarVentana().catch(() => {})}
        >
          <X className="size-4" aria-hidden="true" />
        </button>
      </header>
      <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto px-4 pb-4">
        <section className="flex flex-col gap-1 rounded-xl border border-line bg-card px-4 py-3 shadow-sm">
          <div className="flex items-center gap-2 text-xs text-muted">
            <span className="w-4 font-semibold">{estado.memoria !== 0 ? 'M' : ''}</span>
            <span
              className="min-w-0 flex-1 truncate text-right tabular-nums"
              title={estado.expresion}
            >
              {estado.expresion || '0'}
            </span>
          </div>
          <p
            data-valor
            aria-live="polite"
            title={pantalla}
            className="truncate text-right text-4xl font-semibold tabular-nums"
          >
            {pantalla}
          </p>
          <div className="flex min-h-8 items-center gap-2">
            <p
              role="status"
              className={`min-w-0 flex-1 text-xs ${estado.error ? 'text-bad' : 'text-ok'}`}
            >
              {estadoTexto}
            </p>
            <button
              type="button"
              aria-label={t('calculadora.copiar')}
              title={t('calculadora.copiar')}
              className={BOTON_ICONO}
              onClick={() => copiar(actual)}
            >
              <Copy className="size-4" aria-hidden="true" />
            </button>
          </div>
        </section>
        <div
          role="group"
          aria-label={t('calculadora.tipo')}
          className="grid grid-cols-3 gap-1 rounded-lg bg-hover p-1"
        >
          {MODOS.map((modo) => (
            <button
              key={modo}
              type="button"
              aria-pressed={estado.modo === modo}
              className={`h-8 rounded-md text-sm font-medium transition-colors ${estado.modo === modo ? 'bg-card text-fg shadow-sm' : 'text-muted hover:text-fg'}`}
              onClick={() => cambiar({ modo })}
            >
              {t(`calculadora.${modo}`)}
            </button>
          ))}
        </div>
        {estado.modo === 'teclado' && (
          <Teclado
            alPulsar={pulsar}
            alPulsarMemoria={(tecla) => fijarEstado((e) => pulsarMemoria(e, tecla))}
          />
        )}
        {estado.modo === 'empresa' && (
          <FormularioDeEmpresa
            campos={estado}
            alCambiar={cambiar}
            alReutilizar={() =>
              fijarEstado((e) => ({ ...e, campoA: textoDeNumero(valorActual(e)) }))
            }
            alResolver={resolver}
          />
        )}
        {estado.modo === 'cinta' && (
          <ListaDeCinta
            cinta={estado.cinta}
            alLimpiar={() => cambiar({ cinta: [] })}
            alCopiar={copiar}
            alReutilizar={(valor) =>
              cambiar({
                campoA: textoDeNumero(valor),
                expresion: textoDeNumero(valor),
                resultado: null,
                modo: 'teclado',
              })
            }
          />
        )}
      </div>
    </div>
  );
}
