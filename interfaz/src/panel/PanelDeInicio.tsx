import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { ClockAlert, LoaderCircle, PackageOpen, Store } from 'lucide-react';
import { entrada } from '../animacion/entrada';
import { BOTON_DISCRETO, TECLA } from '../botones';
import { useAjustes } from '../estado/ajustes';
import { useProductos } from '../estado/productos';
import { useSesion } from '../estado/sesion';
import { FondoAnimado } from '../FondoAnimado';
import { useTomarPrimeraPantalla } from '../primera/useTomarPrimeraPantalla';
import { irAProducto, RUTA_DE_CAJA } from '../producto/irAProducto';
import { productosNoIncluidos } from './catalogo';
import {
  fechaDeHoy,
  nombreDeSaludo,
  periodoDelDia,
  primeroDeClase,
  productosParaContinuar,
} from './inicio';
import { useCatalogo } from './listasPublicas';
import { claseDeServicio } from './servicios';
import { TarjetaDeProducto } from './TarjetaDeProducto';
import { TarjetaNoIncluida } from './TarjetaNoIncluida';
import { TeselaDeServicio } from './TeselaDeServicio';

const subir = (retraso: number) => ({ style: entrada({ retraso, desde: 12, duracion: 0.45 }) });

function Seccion({
  titulo,
  ayuda,
  children,
}: {
  titulo: string;
  ayuda?: string;
  children: ReactNode;
}) {
  return (
    <section className="flex flex-col gap-3">
      <div>
        <h2 className="text-sm font-semibold">{titulo}</h2>
        {ayuda && <p className="text-sm text-muted">{ayuda}</p>}
      </div>
      {children}
    </section>
  );
}

/** With no product to show: loading, failed (with a retry) or really empty. */
function SinProductos() {
  const { t } = useTranslation();
  const cargando = useProductos((s) => s.cargando);
  const error = useProductos((s) => s.error);
  const texto =
    error === 'red'
      ? t('red.sinConexionAyuda')
      : error === 'reloj'
        ? t('login.errores.reloj')
        : error === 'llaveroCerrado'
          ? t('login.errores.llaveroCerrado')
          : error !== null
            ? t('home.erroresProductos')
            : t('home.sinProductos');
  return (
    <div className="flex min-h-36 flex-col items-center justify-center gap-3 rounded-xl border border-dashed border-fg/15 p-6 text-center">
      {cargando ? (
        <p role="status" className="flex items-center gap-2 text-sm text-muted">
          <LoaderCircle className="size-5 animate-spin text-faint" aria-hidden="true" />
          {t('home.cargandoProductos')}
        </p>
      ) : (
        <>
          <PackageOpen className="size-7 text-faint" aria-hidden="true" />
          <p className="max-w-sm text-sm text-muted">{texto}</p>
          {/* For a locked keyring this click alone may bring its prompt to unlock it. */}
          {error !== null && (
            <button
              type="button"
              className={BOTON_DISCRETO}
              onClick={() => void useProductos.getState().cargar()}
            >
              {t('home.reintentar')}
            </button>
          )}
        </>
      )}
    </div>
  );
}

function PieDeAtajos() {
  const { t } = useTranslation();
  const atajos: [string, string][] = [
    ['Ctrl K', t('panel.atajos.buscar')],
    ['Ctrl 1–9', t('panel.atajos.cambiar')],
    ['Ctrl ,', t('panel.atajos.ajustes')],
  ];
  return (
    <footer
      style={entrada({ retraso: 0.5, duracion: 0.3 })}
      className="aparece flex flex-wrap justify-center gap-x-6 gap-y-2 border-t border-line pt-6 text-xs text-faint"
    >
      {atajos.map(([tecla, texto]) => (
        <span key={tecla} className="flex items-center gap-2">
          <kbd className={TECLA}>{tecla}</kbd>
          {texto}
        </span>
      ))}
    </footer>
  );
}

/** The home route of a signed-in person. */
export default function PanelDeInicio() {
  const { t, i18n } = useTranslation();
  const navegar = useNavigate();
  const persona = useSesion((s) => s.persona);
  const lista = useProductos((s) => s.lista);
  const cargando = useProductos((s) => s.cargando);
  const error = useProductos((s) => s.error);
  const recientes = useAjustes((s) => s.recientes);
  const catalogo = useCatalogo();

  const ahora = new Date();
  const continuar = productosParaContinuar(recientes, lista);
  const facturacion = primeroDeClase(lista, 'facturacion');
  const noIncluidos = productosNoIncluidos(catalogo, { lista, cargando, error });
  const abrir = (clave: string, ruta?: string) => irAProducto(clave, navegar, ruta);
  const estiloDePrimera = useTomarPrimeraPantalla();

  return (
    <div className="relative h-full overflow-hidden" style={estiloDePrimera}>
      <FondoAnimado />
      <div className="absolute inset-0 overflow-y-auto">
        <div className="mx-auto flex max-w-5xl flex-col gap-9 px-6 py-10">
          {/* The entry page's first script writes the date and the greeting into the still
              first screen (`data-relleno`), as these lines would have them. */}
          <div {...subir(0)} className="aparece flex flex-col gap-1">
            <p data-relleno="fecha" className="text-sm text-muted">
              {fechaDeHoy(ahora, i18n.language)}
            </p>
            <h1 data-relleno="saludo" className="text-3xl font-semibold tracking-tight">
              {t(`panel.saludo.${periodoDelDia(ahora)}`, { nombre: nombreDeSaludo(persona) })}
            </h1>
            {/* A failed load is told once, by the product section with its retry. */}
            {(lista.length > 0 || error === null) && (
              <p className="text-muted">
                {lista.length > 0
                  ? t('panel.listos', { count: lista.length })
                  : cargando
                    ? t('home.cargandoProductos')
                    : t('home.sinProductos')}
              </p>
            )}
            {/* A wrong clock found while the person works: the list stays, and this says why
                nothing opens until the clock is right (an empty list says it in its own box). */}
            {error === 'reloj' && lista.length > 0 && (
              <p role="status" className="flex items-center gap-2 text-sm text-warn">
                <ClockAlert className="size-4 shrink-0" aria-hidden="true" />
                {t('login.errores.reloj')}
              </p>
            )}
          </div>

          {continuar.length > 0 && (
            <div {...subir(0.08)} className="aparece">
              <Seccion titulo={t('panel.continuar')}>
                <div className="flex flex-wrap gap-2">
                  {continuar.map((producto) => {
                    const servicio = claseDeServicio(producto);
                    return (
                      <button
                        key={producto.clave}
                        type="button"
                        onClick={() => abrir(producto.clave)}
                        className="flex max-w-64 items-center gap-2.5 rounded-lg border border-line bg-card py-1.5 pr-4 pl-1.5 text-sm font-medium shadow-sm transition-colors hover:bg-hover"
                      >
                        <TeselaDeServicio tono={servicio.tono} icono={servicio.icono} tamano="sm" />
                        <span className="truncate">{producto.nombre}</span>
                      </button>
                    );
                  })}
                </div>
              </Seccion>
            </div>
          )}

          {facturacion && (
            <div {...subir(0.1)} className="aparece">
              <Seccion titulo={t('panel.accionesRapidas')}>
                <button
                  type="button"
                  onClick={() => abrir(facturacion.clave, RUTA_DE_CAJA)}
                  className="flex w-full items-center gap-3 rounded-xl border border-line bg-card p-3 text-left shadow-sm transition-colors hover:bg-hover"
                >
                  <TeselaDeServicio tono={claseDeServicio(facturacion).tono} icono={Store} />
                  <span className="flex flex-col">
                    <span className="font-medium">{t('panel.caja')}</span>
                    <span className="text-sm text-muted">{t('panel.cajaAyuda')}</span>
                  </span>
                </button>
              </Seccion>
            </div>
          )}

          <Seccion titulo={t('home.productos')}>
            {lista.length > 0 ? (
              <div className="grid grid-cols-[repeat(auto-fill,minmax(230px,1fr))] gap-3">
                {lista.map((producto, posicion) => (
                  <TarjetaDeProducto
                    key={producto.clave}
                    producto={producto}
                    posicion={posicion}
                    alAbrir={() => abrir(producto.clave)}
                  />
                ))}
              </div>
            ) : (
              <SinProductos />
            )}
          </Seccion>

          {noIncluidos.length > 0 && (
            <Seccion titulo={t('panel.masTitulo')} ayuda={t('panel.masAyuda')}>
              <div className="grid grid-cols-[repeat(auto-fill,minmax(260px,1fr))] items-start gap-3">
                {noIncluidos.map((entrada) => (
                  <TarjetaNoIncluida key={entrada.clave} entrada={entrada} />
                ))}
              </div>
            </Seccion>
          )}

          <PieDeAtajos />
        </div>
      </div>
    </div>
  );
}
