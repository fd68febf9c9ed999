import { useEffect, useLayoutEffect, useState, type ReactNode } from 'react';
import { useAjustes } from '../estado/ajustes';
import { fijarTemaDeVentana, type TemaDeVentana } from '../puente';
import { aplicarFondo } from './fondo';

const CONSULTA_OSCURA = '(prefers-color-scheme: dark)';

export function oscuroEnUso(tema: string, sistemaOscuro: boolean): boolean {
  return tema === 'oscuro' || (tema === 'sistema' && sistemaOscuro);
}

export function temaDeVentana(tema: string): TemaDeVentana {
  if (tema === 'sistema') return null;
  return tema === 'oscuro' ? 'dark' : 'light';
}

function useSistemaOscuro(): boolean {
  const [oscuro, setOscuro] = useState(() => window.matchMedia(CONSULTA_OSCURA).matches);
  useEffect(() => {
    const consulta = window.matchMedia(CONSULTA_OSCURA);
    const alCambiar = () => setOscuro(consulta.matches);
    consulta.addEventListener('change', alCambiar);
    alCambiar();
    return () => consulta.removeEventListener('change', alCambiar);
  }, []);
  return oscuro;
}

/** Light or dark on the root element, the window's own theme and its backdrop follow the settings. */
export function AplicadorDeTema({ children }: { children: ReactNode }) {
  const tema = useAjustes((s) => s.tema);
  const oscuro = oscuroEnUso(tema, useSistemaOscuro());

  // Before the first paint, so a dark page never flashes light.
  useLayoutEffect(() => {
    const raiz = document.documentElement;
    raiz.classList.toggle('dark', oscuro);
    raiz.classList.toggle('light', !oscuro);
  }, [oscuro]);

  useEffect(() => {
    fijarTemaDeVentana(temaDeVentana(tema)).catch(() => {});
  }, [tema]);

  useEffect(() => {
    void aplicarFondo(oscuro);
  }, [oscuro]);

  return children;
}
