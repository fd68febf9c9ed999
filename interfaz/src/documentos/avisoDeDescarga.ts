// PLACEHOLDER (download notice store): registers its listener of "descarga-terminada" when the
// app page loads; the recent-documents screen fills it in.
export function registrarAvisoDeDescargas(): void {}
