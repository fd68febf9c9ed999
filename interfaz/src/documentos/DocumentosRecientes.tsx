// PLACEHOLDER (recent-documents panel): a chunk of its own, loaded on demand; filled in by that screen.
export default function DocumentosRecientes() {
  return <div data-pendiente="DocumentosRecientes" />;
}
