import { useTranslation } from 'react-i18next';
import { m } from 'motion/react';
import { Hourglass, RotateCw, ShieldAlert, TriangleAlert, WifiOff } from 'lucide-react';
import { BOTON_DISCRETO } from '../botones';
import { FondoAnimado } from '../FondoAnimado';
import { claseDeServicio } from '../panel/servicios';
import { TeselaDeServicio } from '../panel/TeselaDeServicio';
import type { Producto } from '../registros';
import type { EstadoDeCubierta } from './carga';

function BarraIndeterminada() {
  return (
    <span aria-hidden="true" className="relative block h-1 w-40 overflow-hidden rounded-full bg-active">
      <m.span
        className="absolute inset-y-0 left-0 w-1/3 rounded-full bg-brand-fill"
        initial={{ x: '-100%' }}
        animate={{ x: '300%' }}
        transition={{ duration: 1.4, ease: 'easeInOut', repeat: Infinity }}
      />
    </span>
  );
}

function Reintentar({ ayuda, alReintentar }: { ayuda: string; alReintentar(): void }) {
  const { t } = useTranslation();
  return (
    <>
      <p className="max-w-sm text-center text-sm text-muted">{ayuda}</p>
      <button type="button" className={BOTON_DISCRETO} onClick={alReintentar}>
        <RotateCw className="size-4" aria-hidden="true" />
        {t('red.reintentar')}
      </button>
    </>
  );
}

/** What fills the product's rectangle until its view shows. */
export function CubiertaDeProducto({
  producto,
  estado,
  alReintentar,
}: {
  producto: Producto;
  estado: EstadoDeCubierta;
  alReintentar(): void;
}) {
  const { t } = useTranslation();
  const servicio = claseDeServicio(producto);
  return (
    <m.div
      role="status"
      data-estado={estado}
      initial={{ opacity: 0 }}
      animate={{ opacity: 1 }}
      transition={{ delay: 0.15, duration: 0.25 }}
      className="absolute inset-0 grid place-items-center overflow-hidden bg-canvas"
    >
      <FondoAnimado />
      <div className="relative flex flex-col items-center gap-4 px-6">
        {estado === 'cargando' && (
          <m.span animate={{ scale: [1, 1.07, 1] }} transition={{ duration: 1.8, repeat: Infinity }}>
            <TeselaDeServicio tono={servicio.tono} icono={servicio.icono} />
          </m.span>
        )}
        {estado === 'lento' && <TeselaDeServicio tono={servicio.tono} icono={Hourglass} />}
        {estado === 'sinConexion' && <WifiOff className="size-8 text-warn" aria-hidden="true" />}
        {(estado === 'caido' || estado === 'caidoDeNuevo') && <TriangleAlert className="size-8 text-warn" aria-hidden="true" />}
        {estado === 'certificado' && <ShieldAlert className="size-8 text-bad" aria-hidden="true" />}
        <p className="max-w-md text-center font-medium text-balance">
          {estado === 'cargando' && t('producto.abriendo', { nombre: producto.nombre })}
          {estado === 'lento' && t('producto.lento', { nombre: producto.nombre })}
          {estado === 'sinConexion' && t('red.sinConexion')}
          {estado === 'caido' && t('producto.caido', { nombre: producto.nombre })}
          {estado === 'caidoDeNuevo' && t('producto.caidoDeNuevo', { nombre: producto.nombre })}
          {estado === 'certificado' && t('producto.certificado', { nombre: producto.nombre })}
        </p>
        {(estado === 'cargando' || estado === 'caido') && <BarraIndeterminada />}
        {estado === 'lento' && <Reintentar ayuda={t('producto.lentoAyuda')} alReintentar={alReintentar} />}
        {estado === 'sinConexion' && <Reintentar ayuda={t('red.sinConexionAyuda')} alReintentar={alReintentar} />}
        {estado === 'caidoDeNuevo' && <Reintentar ayuda={t('producto.caidoAyuda')} alReintentar={alReintentar} />}
        {estado === 'certificado' && <Reintentar ayuda={t('producto.certificadoAyuda')} alReintentar={alReintentar} />}
      </div>
    </m.div>
  );
}
