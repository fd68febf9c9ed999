// The update script of product views: offers `__qrlArmazon`, which asks the page's service
// worker registration to look for an update (at most once a minute), runs it when the page
// becomes visible or focused and every 30 minutes, and once per application version and origin
// unregisters every service worker, deletes every cache and reloads, so that a new version of
// the program never runs against a product's stale offline copy. Any exception ends it quietly.
(() => {
  'use strict';
  try {
    if (window.top !== window || location.protocol !== 'https:' || !('serviceWorker' in navigator))
      return;
    const version = "@VERSION@";
    const clave = 'qrl-armazon-limpio';
    const trabajadores = navigator.serviceWorker;

    let ultima = null;
    const mirar = () => {
      const ahora = Date.now();
      if (ultima !== null && ahora - ultima < 60000) return;
      ultima = ahora;
      try {
        trabajadores
          .getRegistration(location.href)
          .then((registro) => (registro ? registro.update() : undefined))
          .catch(() => {});
      } catch (fallo) {}
    };
    Object.defineProperty(window, '__qrlArmazon', { value: mirar, configurable: false });

    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible') mirar();
    });
    window.addEventListener('focus', mirar);
    setInterval(mirar, 1800000);

    let guardada;
    try {
      guardada = localStorage.getItem(clave);
    } catch (fallo) {
      return;
    }
    // A page entered with a ticket leaves the clean-up to the next page of its origin.
    if (guardada === version || /[?&]ticket=/.test(location.search)) return;
    try {
      localStorage.setItem(clave, version);
    } catch (fallo) {
      return;
    }
    const registros = trabajadores
      .getRegistrations()
      .then((todos) => Promise.all(todos.map((r) => r.unregister())).then(() => todos.length));
    const almacenes =
      typeof caches !== 'undefined' && caches
        ? caches.keys().then((nombres) =>
            Promise.all(nombres.map((n) => caches.delete(n))).then(() => nombres.length))
        : Promise.resolve(0);
    Promise.all([registros, almacenes])
      .then(([a, b]) => {
        if (a + b > 0) location.reload();
      })
      .catch(() => {});
  } catch (fallo) {}
})();
