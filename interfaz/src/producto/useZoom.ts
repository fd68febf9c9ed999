// PLACEHOLDER (interface and product zoom): a hook of the layout, run for the whole page life; the product host fills it in.
export function useZoom(): void {}
