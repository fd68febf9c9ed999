import { useTranslation } from 'react-i18next';
import { BOTON_DE_MARCA, BOTON_DISCRETO } from '../botones';
import { OPERACIONES, type Operacion } from './operaciones';

const PRESETS = [0, 4, 10, 21];
const CON_PORCENTAJE: readonly Operacion[] = ['iva', 'base', 'descuento', 'margen', 'recargo'];

export interface CamposDeEmpresa {
  operacion: Operacion;
  campoA: string;
  campoB: string;
}

const CAMPO =
  'h-9 w-full min-w-0 rounded-md border border-line bg-card px-2 text-fg outline-none focus:border-brand';

function etiquetaDeB(operacion: Operacion): string {
  if (CON_PORCENTAJE.includes(operacion)) return 'calculadora.porcentaje';
  return operacion === 'variacion' ? 'calculadora.nuevo' : 'calculadora.segundo';
}

/** The business operations: two fields, presets for the tax rates, reuse and solve. */
export function FormularioDeEmpresa({
  campos,
  alCambiar,
  alReutilizar,
  alResolver,
}: {
  campos: CamposDeEmpresa;
  alCambiar(cambio: Partial<CamposDeEmpresa>): void;
  alReutilizar(): void;
  alResolver(): void;
}) {
  const { t } = useTranslation();
  const { operacion } = campos;
  return (
    <form
      className="flex flex-col gap-3"
      onSubmit={(evento) => {
        evento.preventDefault();
        alResolver();
      }}
    >
      <label className="flex flex-col gap-1 text-sm text-muted">
        {t('calculadora.tipo')}
        <select
          className={CAMPO}
          value={operacion}
          onChange={(e) => alCambiar({ operacion: e.target.value as Operacion })}
        >
          {OPERACIONES.map((clave) => (
            <option key={clave} value={clave}>
              {t(`calculadora.operaciones.${clave}`)}
            </option>
          ))}
        </select>
      </label>
      <p className="text-xs text-faint">{t(`calculadora.ayuda.${operacion}`)}</p>
      <div className="grid grid-cols-2 gap-2">
        <label className="flex min-w-0 flex-col gap-1 text-sm text-muted">
          {t(operacion === 'variacion' ? 'calculadora.anterior' : 'calculadora.valor')}
          <input
            className={`${CAMPO} text-right tabular-nums`}
            inputMode="decimal"
            value={campos.campoA}
            onChange={(e) => alCambiar({ campoA: e.target.value })}
          />
        </label>
        <label className="flex min-w-0 flex-col gap-1 text-sm text-muted">
          {t(etiquetaDeB(operacion))}
          <input
            className={`${CAMPO} text-right tabular-nums`}
            inputMode="decimal"
            value={campos.campoB}
            onChange={(e) => alCambiar({ campoB: e.target.value })}
          />
        </label>
      </div>
      {(operacion === 'iva' || operacion === 'base') && (
        <div className="grid grid-cols-4 gap-2">
          {PRESETS.map((valor) => (
            <button
              key={valor}
              type="button"
              className={`${BOTON_DISCRETO} justify-center`}
              onClick={() => alCambiar({ campoB: String(valor) })}
            >
              {valor}%
            </button>
          ))}
        </div>
      )}
      <div className="mt-1 flex gap-2">
        <button
          type="button"
          className={`${BOTON_DISCRETO} h-10 flex-1 justify-center`}
          onClick={alReutilizar}
        >
          {t('calculadora.reutilizar')}
        </button>
        <button type="submit" className={`${BOTON_DE_MARCA} flex-1`}>
          {t('calculadora.resolver')}
        </button>
      </div>
    </form>
  );
}
