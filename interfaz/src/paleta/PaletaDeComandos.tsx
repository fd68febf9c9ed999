// PLACEHOLDER (command palette): keeps its place in the frame until that screen is built.
export function PaletaDeComandos() {
  return <div data-pendiente="PaletaDeComandos" />;
}
