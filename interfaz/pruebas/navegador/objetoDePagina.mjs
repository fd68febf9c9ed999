// Runs inside the page before its scripts (an init script of the browser, outside the page's
// policy): a stand-in for the program's page object that answers from the test's table and
// records every call, plus a recorder of policy violations.
//
// An answer of the table is a JSON value, `{ $rechazo: error }` (the call rejects with it) or
// `{ $pendiente: true }` (the call waits until the test runs `__soltar(clave, answer)`). The
// table is `window.__respuestas`, which a test may change between steps.
export function instalarObjetoDePagina(respuestas) {
  const llamadas = [];
  const violaciones = [];
  const oyentes = new Map();
  const enEspera = new Map();
  window.__llamadas = llamadas;
  window.__violaciones = violaciones;
  window.__respuestas = respuestas;
  document.addEventListener('securitypolicyviolation', (e) => {
    violaciones.push({ directiva: e.violatedDirective, bloqueado: e.blockedURI });
  });

  const marcada = (respuesta, marca) =>
    respuesta !== null &&
    typeof respuesta === 'object' &&
    Object.prototype.hasOwnProperty.call(respuesta, marca);

  const contestar = (clave, respuesta) => {
    if (marcada(respuesta, '$rechazo')) return Promise.reject(respuesta.$rechazo);
    if (marcada(respuesta, '$pendiente')) {
      return new Promise((resolver) => {
        const cola = enEspera.get(clave) ?? [];
        cola.push(resolver);
        enEspera.set(clave, cola);
      });
    }
    return Promise.resolve(respuesta);
  };

  window.__soltar = (clave, respuesta) => {
    const cola = enEspera.get(clave) ?? [];
    enEspera.delete(clave);
    for (const resolver of cola) resolver(contestar(clave, respuesta));
    return cola.length;
  };

  const llamar = (clave, argumentos) => {
    llamadas.push({ clave, argumentos });
    return Object.prototype.hasOwnProperty.call(window.__respuestas, clave)
      ? contestar(clave, window.__respuestas[clave])
      : Promise.reject({ kind: 'interno', message: 'la prueba no contesta ' + clave });
  };

  window.__emitir = (evento, carga) => {
    for (const oyente of oyentes.get(evento) ?? []) oyente(carga);
  };

  window.__QUENLORA__ = Object.freeze({
    invoke: (comando, argumentos) => llamar(comando, argumentos),
    listen(evento, alRecibir) {
      llamadas.push({ clave: 'plugin:event|listen', argumentos: { evento } });
      const conjunto = oyentes.get(evento) ?? new Set();
      conjunto.add(alRecibir);
      oyentes.set(evento, conjunto);
      return Promise.resolve(() => conjunto.delete(alRecibir));
    },
    fijarTemaDeVentana: (tema) => llamar('plugin:window|set_theme', { tema }),
    ocultarVentana: () => llamar('plugin:window|hide', {}),
    fijarZoomDeVista: (factor) => llamar('plugin:webview|set_webview_zoom', { factor }),
    versionDeApp: () => llamar('plugin:app|version', {}),
    reiniciarApp: () => llamar('plugin:process|restart', {}),
    buscarActualizacion: () => llamar('plugin:updater|check', {}),
    descargarActualizacion: (id) => llamar('plugin:updater|download', { id }),
    instalarActualizacion: (id) => llamar('plugin:updater|install', { id }),
  });
}
