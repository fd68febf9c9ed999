// PLACEHOLDER (pending deep links): a hook of the layout, run for the whole page life; the product host fills it in.
export function useEnlacesPendientes(): void {}
