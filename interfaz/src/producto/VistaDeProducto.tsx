// PLACEHOLDER (product host): keeps its place in the frame until that screen is built.
export function VistaDeProducto() {
  return <div data-pendiente="VistaDeProducto" />;
}
