import { Component, useLayoutEffect, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { TriangleAlert } from 'lucide-react';
import { soltarPrimeraPantalla } from './primera/primeraPantalla';

function AvisoDeFallo() {
  const { t } = useTranslation();
  useLayoutEffect(soltarPrimeraPantalla, []);
  return (
    <div role="alert" className="grid h-full place-items-center bg-canvas p-6 text-fg">
      <div className="flex max-w-md flex-col items-center gap-3 text-center">
        <TriangleAlert className="size-8 text-bad" aria-hidden="true" />
        <h1 className="text-lg font-semibold">{t('errorGeneral.titulo')}</h1>
        <p className="text-muted">{t('errorGeneral.cuerpo')}</p>
        <button
          type="button"
          onClick={() => window.location.reload()}
          className="mt-2 rounded-md bg-brand-fill px-4 py-2 font-medium text-brand-fg hover:opacity-90"
        >
          {t('errorGeneral.reiniciar')}
        </button>
      </div>
    </div>
  );
}

/** When drawing fails anywhere, the whole page gives way to this screen until a reload. */
export class PantallaDeFallo extends Component<{ children: ReactNode }, { fallo: boolean }> {
  state = { fallo: false };

  static getDerivedStateFromError() {
    return { fallo: true };
  }

  componentDidCatch(error: unknown) {
    console.error('La interfaz falló:', error);
  }

  render() {
    return this.state.fallo ? <AvisoDeFallo /> : this.props.children;
  }
}
