import { useTranslation } from 'react-i18next';
import { m } from 'motion/react';
import { WifiOff } from 'lucide-react';

export function IndicadorDeRed() {
  const { t } = useTranslation();
  return (
    <m.span
      initial={{ opacity: 0 }}
      animate={{ opacity: 1 }}
      title={t('red.sinConexionAyuda')}
      className="flex h-7 shrink-0 items-center gap-1.5 rounded-full border border-warn/40 bg-warn/10 px-2 text-xs font-medium text-warn"
    >
      <WifiOff className="size-3.5" aria-hidden="true" />
      {/* Narrow windows show the icon alone; the text stays for assistive technology. */}
      <span className="sr-only sm:not-sr-only">{t('red.sinConexion')}</span>
    </m.span>
  );
}
