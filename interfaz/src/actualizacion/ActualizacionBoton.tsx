// PLACEHOLDER (update button): a chunk of its own, loaded on demand; filled in by that screen.
export default function ActualizacionBoton() {
  return <div data-pendiente="ActualizacionBoton" />;
}
