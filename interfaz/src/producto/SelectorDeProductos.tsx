// PLACEHOLDER (product buttons of the top bar): holds the free width of the bar until the
// product host builds the home button and one button per product.
import { useTranslation } from 'react-i18next';

export function SelectorDeProductos() {
  const { t } = useTranslation();
  return <nav aria-label={t('nav.products')} data-pendiente="SelectorDeProductos" className="min-w-0 flex-1" />;
}
