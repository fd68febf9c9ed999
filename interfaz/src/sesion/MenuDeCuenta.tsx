import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Check, LogOut, Settings, ShieldCheck, UserRound, type LucideIcon } from 'lucide-react';
import { FALLOS_DEL_LLAVERO, tipoDeErrorDeSesion } from '../errores';
import { useInterfaz } from '../estado/interfaz';
import { useSesion } from '../estado/sesion';
import { invocar } from '../puente';

interface EstadoDelBloqueo {
  disponible: boolean;
  activo: boolean;
}

const ELEMENTO =
  'flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm text-fg transition-colors hover:bg-hover';

function Elemento({
  icono: Icono,
  texto,
  alElegir,
}: {
  icono: LucideIcon;
  texto: string;
  alElegir(): void;
}) {
  return (
    <button type="button" role="menuitem" className={ELEMENTO} onClick={alElegir}>
      <Icono className="size-4 text-muted" aria-hidden="true" />
      {texto}
    </button>
  );
}

/** The menu of the person icon at the end of the top bar. */
export function MenuDeCuenta() {
  const { t } = useTranslation();
  const persona = useSesion((s) => s.persona);
  const [abierto, fijarAbierto] = useState(false);
  const [bloqueo, fijarBloqueo] = useState<EstadoDelBloqueo | null>(null);
  // The secret store's failure to keep the switch, shown until the menu closes or it is tried
  // again.
  const [falloDelLlavero, fijarFalloDelLlavero] = useState<string | null>(null);
  const caja = useRef<HTMLDivElement>(null);

  // The product's web view lies above the page: it hides while the menu is open.
  useEffect(() => {
    useInterfaz.getState().abrirMenuCuenta(abierto);
  }, [abierto]);
  useEffect(() => () => useInterfaz.getState().abrirMenuCuenta(false), []);

  useEffect(() => {
    if (!abierto) return undefined;
    let vigente = true;
    invocar('bloqueo_estado', {}).then(
      (respuesta) => vigente && fijarBloqueo(respuesta),
      () => vigente && fijarBloqueo(null),
    );
    const alPulsar = (evento: MouseEvent) => {
      if (!caja.current?.contains(evento.target as Node)) fijarAbierto(false);
    };
    const alTeclear = (evento: KeyboardEvent) => {
      if (evento.key === 'Escape') fijarAbierto(false);
    };
    document.addEventListener('mousedown', alPulsar);
    document.addEventListener('keydown', alTeclear);
    return () => {
      vigente = false;
      fijarBloqueo(null);
      fijarFalloDelLlavero(null);
      document.removeEventListener('mousedown', alPulsar);
      document.removeEventListener('keydown', alTeclear);
    };
  }, [abierto]);

  const cambiarBloqueo = () => {
    if (bloqueo === null) return;
    fijarFalloDelLlavero(null);
    // The native side asks for the verification first; a refusal leaves the switch as it was,
    // and so does a secret store that does not keep it, which the menu says.
    invocar('fijar_bloqueo', { activar: !bloqueo.activo, mensaje: t('bloqueo.mensaje') }).then(
      (activo) => fijarBloqueo((actual) => actual && { ...actual, activo }),
      (rechazo) => {
        const tipo = tipoDeErrorDeSesion(rechazo);
        if (FALLOS_DEL_LLAVERO.has(tipo)) fijarFalloDelLlavero(tipo);
      },
    );
  };

  return (
    <div ref={caja} className="relative shrink-0">
      <button
        type="button"
        aria-label={t('nav.account')}
        title={t('nav.account')}
        aria-expanded={abierto}
        aria-haspopup="menu"
        onClick={() => fijarAbierto((a) => !a)}
        className="grid size-7 place-items-center rounded-md text-muted transition-colors hover:bg-hover hover:text-fg aria-expanded:bg-active aria-expanded:text-fg"
      >
        <UserRound className="size-4" aria-hidden="true" />
      </button>
      {abierto && (
        <div
          role="menu"
          aria-label={t('nav.account')}
          className="enter absolute top-full right-0 z-50 mt-2 w-56 rounded-lg border border-line bg-popover p-1 shadow-lg"
        >
          {persona && (
            <p title={persona.email} className="truncate px-2 pt-1.5 pb-2 text-xs text-muted">
              {persona.email}
            </p>
          )}
          <Elemento
            icono={Settings}
            texto={t('ajustes.titulo')}
            alElegir={() => {
              fijarAbierto(false);
              useInterfaz.getState().abrirAjustes(true);
            }}
          />
          {/* Also a lock that is on with no verification now: a recent sign-in in the browser
              lets it be switched off. */}
          {persona && (bloqueo?.disponible || bloqueo?.activo) && (
            <button
              type="button"
              role="menuitemcheckbox"
              aria-checked={bloqueo.activo}
              className={ELEMENTO}
              onClick={cambiarBloqueo}
            >
              <ShieldCheck className="size-4 shrink-0 text-muted" aria-hidden="true" />
              <span className="flex-1">{t('bloqueo.pedir')}</span>
              <Check
                className={`size-4 shrink-0 text-brand ${bloqueo.activo ? '' : 'invisible'}`}
                aria-hidden="true"
              />
            </button>
          )}
          {falloDelLlavero !== null && (
            <p role="alert" className="px-2 pb-1.5 text-xs text-bad">
              {falloDelLlavero === 'llavero'
                ? t('bloqueo.llaveroSinServicio')
                : t('bloqueo.llaveroCerrado')}
            </p>
          )}
          {persona && (
            <Elemento
              icono={LogOut}
              texto={t('login.salir')}
              alElegir={() => {
                fijarAbierto(false);
                void useSesion.getState().salir();
              }}
            />
          )}
        </div>
      )}
    </div>
  );
}
