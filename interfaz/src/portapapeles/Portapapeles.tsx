// PLACEHOLDER (clipboard panel): a chunk of its own at the right of the main area; until the
// panel is built it keeps the 36 px strip of its closed form.
export default function Portapapeles() {
  return <aside data-pendiente="Portapapeles" className="w-9 shrink-0 border-l border-line bg-surface" />;
}
