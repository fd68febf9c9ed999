// PLACEHOLDER (home panel and catalog): keeps its place in the frame until that screen is built.
export function PanelDeInicio() {
  return <div data-pendiente="PanelDeInicio" />;
}
