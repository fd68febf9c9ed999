import { useTranslation } from 'react-i18next';
import { entrada } from '../animacion/entrada';
import { WifiOff } from 'lucide-react';

export function IndicadorDeRed() {
  const { t } = useTranslation();
  return (
    <span
      style={entrada({ duracion: 0.3 })}
      title={t('red.sinConexionAyuda')}
      className="aparece flex h-7 shrink-0 items-center gap-1.5 rounded-full border border-warn/40 bg-warn/10 px-2 text-xs font-medium text-warn"
    >
      <WifiOff className="size-3.5" aria-hidden="true" />
      {/* Narrow windows show the icon alone; the text stays for assistive technology. */}
      <span className="sr-only sm:not-sr-only">{t('red.sinConexion')}</span>
    </span>
  );
}
