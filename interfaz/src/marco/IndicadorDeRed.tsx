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
      <span className="hidden sm:inline">{t('red.sinConexion')}</span>
      <span className="sr-only sm:hidden">{t('red.sinConexion')}</span>
    </m.span>
  );
}
