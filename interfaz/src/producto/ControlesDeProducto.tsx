// PLACEHOLDER (product controls: back, reload, product zoom): keeps its place in the frame until that screen is built.
export function ControlesDeProducto() {
  return <div data-pendiente="ControlesDeProducto" />;
}
