import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { BOTON_ENLACE } from '../botones';
import { useInterfaz } from '../estado/interfaz';
import { useSesion } from '../estado/sesion';
import { irABajaDeCuenta } from '../producto/irAProducto';
import { Seccion } from './Elecciones';

const MENSAJES = {
  otra: 'ajustes.cuenta.otraCuenta',
  error: 'ajustes.cuenta.noVerificada',
} as const;

/** Deleting the account starts with signing in again as the same person. */
export function SeccionDeCuenta() {
  const { t } = useTranslation();
  const navegar = useNavigate();
  const [verificando, fijarVerificando] = useState(false);
  const [error, fijarError] = useState<string | null>(null);

  const eliminar = async () => {
    fijarError(null);
    fijarVerificando(true);
    const resultado = await useSesion.getState().reautenticar();
    fijarVerificando(false);
    if (resultado === 'ok') {
      useInterfaz.getState().abrirAjustes(false);
      irABajaDeCuenta(navegar);
    } else if (resultado !== 'cancelado') {
      fijarError(t(MENSAJES[resultado]));
    }
  };

  return (
    <Seccion titulo={t('ajustes.cuenta.titulo')} ayuda={t('ajustes.cuenta.ayuda')}>
      {() => (
        <>
          <div className="flex flex-wrap items-center gap-3">
            <button
              type="button"
              disabled={verificando}
              className="inline-flex h-8 items-center rounded-md border border-bad/40 px-3 text-sm font-medium text-bad transition-colors hover:bg-bad/10 disabled:opacity-70 disabled:hover:bg-transparent"
              onClick={() => void eliminar()}
            >
              {t(verificando ? 'ajustes.cuenta.verificando' : 'ajustes.cuenta.eliminar')}
            </button>
            {verificando && (
              <button
                type="button"
                className={BOTON_ENLACE}
                onClick={() => void useSesion.getState().cancelar()}
              >
                {t('login.cancelar')}
              </button>
            )}
          </div>
          {error && (
            <p role="alert" className="text-xs text-bad">
              {error}
            </p>
          )}
        </>
      )}
    </Seccion>
  );
}
