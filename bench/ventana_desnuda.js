// The least a page object can be: every call goes to one message handler with reply and comes
// back as the handler's text; listening and the window calls do nothing.
(() => {
  const manejador = window.webkit.messageHandlers.desnuda;
  const nada = () => Promise.resolve();
  window.__QUENLORA__ = {
    invoke: (comando, argumentos) =>
      manejador
        .postMessage(JSON.stringify({ comando, argumentos }))
        .then((texto) => JSON.parse(texto)),
    listen: () => Promise.resolve(() => {}),
    fijarTemaDeVentana: nada,
    ocultarVentana: nada,
    fijarZoomDeVista: nada,
    versionDeApp: () => Promise.resolve('0.0.0'),
    reiniciarApp: nada,
    buscarActualizacion: () => Promise.resolve(null),
    descargarActualizacion: nada,
    instalarActualizacion: nada,
  };
})();
