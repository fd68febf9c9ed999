// PLACEHOLDER (update watcher): a chunk of its own that the app page loads and starts once.
export function vigilarActualizaciones(): void {}
