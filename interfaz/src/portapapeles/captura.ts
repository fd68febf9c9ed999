// The loop that reads the system clipboard every 1.5 seconds while capture is on.

export const PAUSA_DE_CAPTURA_MS = 1500;

export interface Captura {
  encender(): void;
  apagar(): void;
}

/**
 * One read at a time, the next one 1.5 s after the last ended. Switching off drops a read on its
 * way. The last text read outlives a switch off and on, so a text already taken is not taken again.
 */
export function crearCaptura({
  leer,
  alCapturar,
  alFallar,
}: {
  leer(): Promise<string>;
  /** A new text holding more than white space. */
  alCapturar(texto: string): void;
  /** true after a failed read, false after a good one. */
  alFallar(fallo: boolean): void;
}): Captura {
  let ultimo: string | null = null;
  let vuelta = 0;
  let temporizador: ReturnType<typeof setTimeout> | null = null;

  const pasada = (propia: number) => {
    const vigente = () => propia === vuelta;
    leer()
      .then(
        (texto) => {
          if (!vigente()) return;
          alFallar(false);
          if (texto === ultimo) return;
          ultimo = texto;
          if (texto.trim() !== '') alCapturar(texto);
        },
        () => {
          if (vigente()) alFallar(true);
        },
      )
      .finally(() => {
        if (vigente()) temporizador = setTimeout(() => pasada(propia), PAUSA_DE_CAPTURA_MS);
      });
  };

  const apagar = () => {
    vuelta++;
    if (temporizador !== null) clearTimeout(temporizador);
    temporizador = null;
  };

  return {
    encender() {
      apagar();
      pasada(vuelta);
    },
    apagar,
  };
}
