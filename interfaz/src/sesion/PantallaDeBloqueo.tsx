// PLACEHOLDER (lock screen): keeps its place in the frame until that screen is built.
export function PantallaDeBloqueo() {
  return <div data-pendiente="PantallaDeBloqueo" />;
}
