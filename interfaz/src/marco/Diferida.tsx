import { useEffect, useState, type ComponentType, type ReactNode } from 'react';

export type ModuloDePantalla = { default: ComponentType };

const cargadas = new Map<() => Promise<ModuloDePantalla>, ComponentType>();

/** Loads a screen's module ahead of time, so that it is drawn at once when it is first shown. */
export async function precargar(cargar: () => Promise<ModuloDePantalla>): Promise<void> {
  if (!cargadas.has(cargar)) cargadas.set(cargar, (await cargar()).default);
}

/**
 * A screen whose module loads when it is first shown, drawn as soon as the module has arrived:
 * through state rather than behind a Suspense fallback, whose content React holds back until
 * 300 ms after the fallback was shown. `mientras` stands in until then; a module that fails to
 * load fails the render, as a page error.
 */
export function Diferida({
  cargar,
  mientras,
}: {
  cargar: () => Promise<ModuloDePantalla>;
  mientras: ReactNode;
}) {
  // What arrived is kept with the loader it came from: the same place may be given another
  // screen (the lock screen, then the home panel).
  const [llegada, fijarLlegada] = useState<{
    cargar: () => Promise<ModuloDePantalla>;
    Pantalla: ComponentType;
  } | null>(null);
  const Pantalla = llegada?.cargar === cargar ? llegada.Pantalla : (cargadas.get(cargar) ?? null);
  useEffect(() => {
    if (Pantalla) return undefined;
    let vigente = true;
    cargar().then(
      (modulo) => {
        cargadas.set(cargar, modulo.default);
        if (vigente) fijarLlegada({ cargar, Pantalla: modulo.default });
      },
      (error: unknown) => {
        if (vigente)
          fijarLlegada({
            cargar,
            Pantalla: () => {
              throw error;
            },
          });
      },
    );
    return () => {
      vigente = false;
    };
  }, [cargar, Pantalla]);
  return Pantalla ? <Pantalla /> : mientras;
}
