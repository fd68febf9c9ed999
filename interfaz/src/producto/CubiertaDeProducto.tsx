import { useTranslation } from 'react-i18next';
import {
  Ban,
  ClockAlert,
  CloudOff,
  Hourglass,
  KeyRound,
  RotateCw,
  ShieldAlert,
  TriangleAlert,
  WifiOff,
} from 'lucide-react';
import { entrada } from '../animacion/entrada';
import { BOTON_DISCRETO } from '../botones';
import { FondoAnimado } from '../FondoAnimado';
import { claseDeServicio } from '../panel/servicios';
import { TeselaDeServicio } from '../panel/TeselaDeServicio';
import type { Producto } from '../registros';
import type { EstadoDeCubierta } from './carga';

function BarraIndeterminada() {
  return (
    <span
      aria-hidden="true"
      className="relative block h-1 w-40 overflow-hidden rounded-full bg-active"
    >
      <span className="barra-indeterminada absolute inset-y-0 left-0 w-1/3 rounded-full bg-brand-fill" />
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
    <div
      role="status"
      data-estado={estado}
      style={entrada({ retraso: 0.15, duracion: 0.25 })}
      className="aparece absolute inset-0 grid place-items-center overflow-hidden bg-canvas"
    >
      <FondoAnimado />
      <div className="relative flex flex-col items-center gap-4 px-6">
        {estado === 'cargando' && (
          <span className="late">
            <TeselaDeServicio tono={servicio.tono} icono={servicio.icono} />
          </span>
        )}
        {estado === 'lento' && <TeselaDeServicio tono={servicio.tono} icono={Hourglass} />}
        {estado === 'sinConexion' && <WifiOff className="size-8 text-warn" aria-hidden="true" />}
        {(estado === 'caido' || estado === 'caidoDeNuevo') && (
          <TriangleAlert className="size-8 text-warn" aria-hidden="true" />
        )}
        {estado === 'certificado' && <ShieldAlert className="size-8 text-bad" aria-hidden="true" />}
        {(estado === 'conexion' || estado === 'sinPanel' || estado === 'noAbierto') && (
          <CloudOff className="size-8 text-warn" aria-hidden="true" />
        )}
        {estado === 'rechazado' && <Ban className="size-8 text-warn" aria-hidden="true" />}
        {estado === 'reloj' && <ClockAlert className="size-8 text-warn" aria-hidden="true" />}
        {estado === 'llaveroCerrado' && (
          <KeyRound className="size-8 text-warn" aria-hidden="true" />
        )}
        <p className="max-w-md text-center font-medium text-balance">
          {estado === 'cargando' && t('producto.abriendo', { nombre: producto.nombre })}
          {estado === 'lento' && t('producto.lento', { nombre: producto.nombre })}
          {estado === 'sinConexion' && t('red.sinConexion')}
          {estado === 'caido' && t('producto.caido', { nombre: producto.nombre })}
          {estado === 'caidoDeNuevo' && t('producto.caidoDeNuevo', { nombre: producto.nombre })}
          {estado === 'certificado' && t('producto.certificado', { nombre: producto.nombre })}
          {estado === 'conexion' && t('producto.sinConexion', { nombre: producto.nombre })}
          {estado === 'sinPanel' && t('producto.sinPanel', { nombre: producto.nombre })}
          {(estado === 'noAbierto' || estado === 'reloj' || estado === 'llaveroCerrado') &&
            t('producto.noAbierto', { nombre: producto.nombre })}
          {estado === 'rechazado' && t('producto.rechazado', { nombre: producto.nombre })}
        </p>
        {(estado === 'cargando' || estado === 'caido') && <BarraIndeterminada />}
        {estado === 'lento' && (
          <Reintentar ayuda={t('producto.lentoAyuda')} alReintentar={alReintentar} />
        )}
        {estado === 'sinConexion' && (
          <Reintentar ayuda={t('red.sinConexionAyuda')} alReintentar={alReintentar} />
        )}
        {estado === 'caidoDeNuevo' && (
          <Reintentar ayuda={t('producto.caidoAyuda')} alReintentar={alReintentar} />
        )}
        {estado === 'certificado' && (
          <Reintentar ayuda={t('producto.certificadoAyuda')} alReintentar={alReintentar} />
        )}
        {estado === 'conexion' && (
          <Reintentar ayuda={t('producto.sinConexionAyuda')} alReintentar={alReintentar} />
        )}
        {(estado === 'sinPanel' || estado === 'noAbierto') && (
          <Reintentar ayuda={t('producto.sinPanelAyuda')} alReintentar={alReintentar} />
        )}
        {estado === 'rechazado' && (
          <Reintentar
            ayuda={t('producto.rechazadoAyuda', { nombre: producto.nombre })}
            alReintentar={alReintentar}
          />
        )}
        {estado === 'reloj' && (
          <Reintentar ayuda={t('login.errores.reloj')} alReintentar={alReintentar} />
        )}
        {/* This click alone may bring the keyring's prompt to unlock it. */}
        {estado === 'llaveroCerrado' && (
          <Reintentar ayuda={t('login.errores.llaveroCerrado')} alReintentar={alReintentar} />
        )}
      </div>
    </div>
  );
}
