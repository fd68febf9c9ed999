// PLACEHOLDER (settings screen): a chunk of its own, loaded on demand; filled in by that screen.
export default function Ajustes() {
  return <div data-pendiente="Ajustes" />;
}
