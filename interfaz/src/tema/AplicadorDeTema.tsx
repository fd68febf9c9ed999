import { useEffect, useLayoutEffect, useState, type ReactNode } from 'react';
import { useAjustes } from '../estado/ajustes';
import { fijarTemaDeVentana, type TemaDeVentana } from '../puente';
import { aplicarFondo } from './fondo';
import { CONSULTA_OSCURA, marcarOscuro, oscuroEnUso } from './oscuro';

export { oscuroEnUso } from './oscuro';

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
    marcarOscuro(oscuro);
  }, [oscuro]);

  useEffect(() => {
    fijarTemaDeVentana(temaDeVentana(tema)).catch(() => {});
  }, [tema]);

  useEffect(() => {
    void aplicarFondo(oscuro);
  }, [oscuro]);

  return children;
}
