// PLACEHOLDER (account menu of the top bar): keeps its place in the frame until that screen is built.
export function MenuDeCuenta() {
  return <div data-pendiente="MenuDeCuenta" />;
}
