// PLACEHOLDER (download notice of the top bar): keeps its place in the frame until that screen is built.
export function AvisoDeDescarga() {
  return <div data-pendiente="AvisoDeDescarga" />;
}
