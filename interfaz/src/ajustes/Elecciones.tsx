import { useId, type ReactNode } from 'react';

/** A titled part of the settings, with an optional help line; `id` names its title. */
export function Seccion({
  titulo,
  ayuda,
  children,
}: {
  titulo: string;
  ayuda?: string;
  children(idDelTitulo: string): ReactNode;
}) {
  const id = useId();
  return (
    <section className="flex flex-col gap-2 border-t border-line px-5 py-4 first:border-t-0">
      <h3 id={id} className="text-sm font-semibold">
        {titulo}
      </h3>
      {ayuda && <p className="-mt-1 text-xs text-muted">{ayuda}</p>}
      {children(id)}
    </section>
  );
}

export interface Opcion<V> {
  valor: V;
  texto: string;
  nota?: string;
}

/** Choices as radio buttons: each press chooses, also the one already chosen. */
export function GrupoDeRadios<V>({
  etiquetadoPor,
  opciones,
  elegido,
  alElegir,
}: {
  etiquetadoPor: string;
  opciones: readonly Opcion<V>[];
  elegido: V;
  alElegir(valor: V): void;
}) {
  return (
    <div role="radiogroup" aria-labelledby={etiquetadoPor} className="flex flex-wrap gap-1.5">
      {opciones.map((opcion) => {
        const marcado = Object.is(opcion.valor, elegido);
        return (
          <button
            key={String(opcion.valor)}
            type="button"
            role="radio"
            aria-checked={marcado}
            className={`inline-flex h-8 items-center gap-1.5 rounded-md border px-3 text-sm transition-colors ${
              marcado
                ? 'border-brand bg-active font-medium text-fg'
                : 'border-line bg-card text-muted hover:bg-hover hover:text-fg'
            }`}
            onClick={() => alElegir(opcion.valor)}
          >
            {opcion.texto}
            {opcion.nota && <span className="text-xs font-normal text-faint">{opcion.nota}</span>}
          </button>
        );
      })}
    </div>
  );
}
