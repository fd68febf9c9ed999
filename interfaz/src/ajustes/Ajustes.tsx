import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { X } from 'lucide-react';
import { Dialogo } from '../dialogo/Dialogo';
import { useFocoDeDialogo } from '../dialogo/foco';
import { useAjustes, type TemaElegido } from '../estado/ajustes';
import { useInterfaz } from '../estado/interfaz';
import { useSesion } from '../estado/sesion';
import { textoDeZoom } from '../producto/textoDeZoom';
import { GrupoDeRadios, Seccion } from './Elecciones';
import { SeccionDeCuenta } from './SeccionDeCuenta';
import { SeccionModoTpv } from './SeccionModoTpv';

const TEMAS: readonly TemaElegido[] = ['sistema', 'claro', 'oscuro'];
const ZOOMS_DE_PRODUCTO = [0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25];
const ZOOMS_DE_INTERFAZ = [0.8, 0.9, 1, 1.1, 1.25];

const cerrar = () => useInterfaz.getState().abrirAjustes(false);

/** The settings dialog of the main window. */
export default function Ajustes() {
  const { t } = useTranslation();
  const { tema, zoomUi, zoomProductos, zoomEfectivo, cerrarEnBandeja, cambiar } = useAjustes();
  const dentro = useSesion((s) => s.estado === 'dentro');
  const caja = useRef<HTMLDivElement>(null);
  const botonCerrar = useRef<HTMLButtonElement>(null);
  useFocoDeDialogo(caja, botonCerrar, cerrar);

  const porcentajes = (factores: readonly number[]) =>
    factores.map((valor) => ({ valor, texto: textoDeZoom(valor) }));

  return (
    <Dialogo
      aria-label={t('ajustes.titulo')}
      alCerrar={cerrar}
      posicion="items-start sm:pt-[10vh]"
      caja="max-h-[85vh] max-w-[28rem]"
    >
      <div ref={caja} className="flex min-h-0 flex-col">
        <header className="flex items-center justify-between border-b border-line px-5 py-3">
          <h2 className="font-semibold">{t('ajustes.titulo')}</h2>
          <button
            ref={botonCerrar}
            type="button"
            aria-label={t('ajustes.cerrar')}
            className="grid size-8 place-items-center rounded-md text-muted transition-colors hover:bg-hover hover:text-fg"
            onClick={cerrar}
          >
            <X className="size-4" aria-hidden="true" />
          </button>
        </header>
        <div className="min-h-0 overflow-y-auto">
          <Seccion titulo={t('ajustes.tema.titulo')}>
            {(id) => (
              <GrupoDeRadios
                etiquetadoPor={id}
                opciones={TEMAS.map((valor) => ({ valor, texto: t(`ajustes.tema.${valor}`) }))}
                elegido={tema}
                alElegir={(valor) => cambiar({ tema: valor })}
              />
            )}
          </Seccion>
          <Seccion titulo={t('ajustes.bandeja.titulo')}>
            {() => (
              <label className="flex items-center gap-2 text-sm">
                <input
                  type="checkbox"
                  className="size-4 accent-[var(--color-brand-fill)]"
                  checked={cerrarEnBandeja}
                  onChange={(e) => cambiar({ cerrarEnBandeja: e.target.checked })}
                />
                {t('ajustes.bandeja.alCerrar')}
              </label>
            )}
          </Seccion>
          <Seccion
            titulo={t('ajustes.zoomProductos.titulo')}
            ayuda={t('ajustes.zoomProductos.ayuda')}
          >
            {(id) => (
              <GrupoDeRadios<number | null>
                etiquetadoPor={id}
                opciones={[
                  {
                    valor: null,
                    texto: t('ajustes.automatico'),
                    nota: zoomProductos === null ? textoDeZoom(zoomEfectivo) : undefined,
                  },
                  ...porcentajes(ZOOMS_DE_PRODUCTO),
                ]}
                elegido={zoomProductos}
                alElegir={(valor) => cambiar({ zoomProductos: valor })}
              />
            )}
          </Seccion>
          <Seccion titulo={t('ajustes.zoomUi.titulo')} ayuda={t('ajustes.zoomUi.ayuda')}>
            {(id) => (
              <GrupoDeRadios
                etiquetadoPor={id}
                opciones={porcentajes(ZOOMS_DE_INTERFAZ)}
                elegido={zoomUi}
                alElegir={(valor) => cambiar({ zoomUi: valor })}
              />
            )}
          </Seccion>
          {dentro && <SeccionModoTpv />}
          {dentro && <SeccionDeCuenta />}
          <p className="border-t border-line px-5 py-3 text-xs text-faint">{t('ajustes.atajos')}</p>
        </div>
      </div>
    </Dialogo>
  );
}
