/** Waits before each automatic retry after the panel did not answer; the last one repeats. */
export const ESPERAS_DE_REINTENTO_MS = [2000, 4000, 8000, 16000, 30000] as const;

/** One pending retry at a time, each waiting longer than the one before until it succeeds. */
export interface ReintentoEscalonado {
  /** Runs `accion` after the next wait, in place of any retry still pending. */
  programar(accion: () => void): void;
  /** Drops the pending retry, if any. */
  anular(): void;
  /** It worked: the next failure waits the first wait again. */
  reiniciar(): void;
}

export function crearReintentoEscalonado(): ReintentoEscalonado {
  let temporizador: ReturnType<typeof setTimeout> | null = null;
  let fallidos = 0;
  const anular = () => {
    if (temporizador !== null) clearTimeout(temporizador);
    temporizador = null;
  };
  return {
    programar(accion) {
      anular();
      const espera =
        ESPERAS_DE_REINTENTO_MS[Math.min(fallidos, ESPERAS_DE_REINTENTO_MS.length - 1)];
      fallidos += 1;
      temporizador = setTimeout(() => {
        temporizador = null;
        accion();
      }, espera);
    },
    anular,
    reiniciar() {
      fallidos = 0;
    },
  };
}
