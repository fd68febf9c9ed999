// PLACEHOLDER (calculator page): a chunk of its own, loaded on demand; filled in by that screen.
export default function Calculadora() {
  return <div data-pendiente="Calculadora" />;
}
