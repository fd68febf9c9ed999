// PLACEHOLDER (session notices): a hook of the layout, run for the whole page life; the sign-in
// screens fill it in (listeners of "sesion-caducada" and "cuenta-eliminada").
export function useAvisosDeSesion(): void {}
