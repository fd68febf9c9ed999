// PLACEHOLDER (welcome and sign-in screen): keeps its place in the frame until that screen is built.
export function PantallaDeBienvenida() {
  return <div data-pendiente="PantallaDeBienvenida" />;
}
