import { useEffect, useState } from 'react';

/** Three blurred circles drifting behind a screen; they rest while the page is hidden. */
export function FondoAnimado() {
  const [oculta, setOculta] = useState(() => document.hidden);
  useEffect(() => {
    const alCambiar = () => setOculta(document.hidden);
    document.addEventListener('visibilitychange', alCambiar);
    return () => document.removeEventListener('visibilitychange', alCambiar);
  }, []);
  return (
    <div aria-hidden="true" className={oculta ? 'aurora aurora-pausada' : 'aurora'}>
      <span />
      <span />
      <span />
    </div>
  );
}
