// The shell's page object `window.__QUENLORA__` and the opener's link handling, for the pages
// of the embedded interface. The shell injects this script at the start of every document in
// the top frame of each of its web views, with that view's own secret filled in. The secret
// lives only in this closure: a frame of another origin cannot read it, so the shell takes a
// call that carries it as coming from the view's top document, and refuses any other.
// On every page it also leaves its internal object, holding only the command-call function,
// for the program's start scripts that run right after it; what a page may call is decided by
// the permission grants of the view's committed address in any case.
(() => {
  'use strict';
  const secreto = "@SECRETO@";
  const origenInterno = "@ORIGEN_INTERNO@";
  const nombreDelManejador = "@MANEJADOR@";
  const nombreDeEntrega = "@ENTREGA@";
  const nombreGlobal = "@GLOBAL@";
  const nombreInterno = "@INTERNO@";

  const manejadores = window.webkit && window.webkit.messageHandlers;
  const manejador = manejadores && manejadores[nombreDelManejador];
  if (!manejador) return;

  // Taken now, before any page script could replace them.
  const publicar = manejador.postMessage.bind(manejador);
  const aTexto = JSON.stringify;
  const desdeTexto = JSON.parse;
  const tiene = Object.prototype.hasOwnProperty;
  const definir = Object.defineProperty;
  const congelar = Object.freeze;

  function llamar(comando, argumentos) {
    let mensaje;
    try {
      mensaje = aTexto({ secreto, comando: String(comando), argumentos: argumentos ?? {} });
    } catch (fallo) {
      return Promise.reject(String(fallo));
    }
    // The secret goes beside the text as well, so the shell can tell a message of this document
    // from a frame's before it reads a byte of the text.
    return publicar({ secreto, texto: mensaje }).then((texto) => {
      const sobre = desdeTexto(texto);
      if (tiene.call(sobre, 'error')) throw sobre.error;
      return sobre.ok;
    });
  }

  definir(window, nombreInterno, {
    value: congelar({ invoke: (comando, argumentos) => llamar(comando, argumentos) }),
    configurable: true,
  });
  if (location.protocol + '//' + location.host !== origenInterno) return;

  const sinValor = () => undefined;

  // Listeners of native events, by the number the page gave them.
  const oyentes = new Map();
  let siguienteOyente = 1;

  definir(window, nombreDeEntrega, {
    value: (clave, evento, carga) => {
      if (clave !== secreto) return;
      for (const oyente of [...oyentes.values()]) {
        if (oyente.evento !== evento) continue;
        try {
          oyente.alRecibir(carga);
        } catch (fallo) {
          setTimeout(() => {
            throw fallo;
          });
        }
      }
    },
  });

  function listen(evento, alRecibir) {
    const id = siguienteOyente++;
    const nombre = String(evento);
    oyentes.set(id, { evento: nombre, alRecibir });
    return llamar('plugin:event|listen', { evento: nombre, id }).then(
      () => {
        let quitado = false;
        return () => {
          if (quitado) return;
          quitado = true;
          oyentes.delete(id);
          llamar('plugin:event|unlisten', { evento: nombre, id }).catch(sinValor);
        };
      },
      (fallo) => {
        oyentes.delete(id);
        throw fallo;
      },
    );
  }

  definir(window, nombreGlobal, {
    value: congelar({
      invoke: (comando, argumentos) => llamar(comando, argumentos),
      listen,
      fijarTemaDeVentana: (tema) => llamar('plugin:window|set_theme', { tema }).then(sinValor),
      ocultarVentana: () => llamar('plugin:window|hide', {}).then(sinValor),
      fijarZoomDeVista: (factor) =>
        llamar('plugin:webview|set_webview_zoom', { factor }).then(sinValor),
      versionDeApp: () => llamar('plugin:app|version', {}),
      reiniciarApp: () => llamar('plugin:process|restart', {}).then(sinValor),
      buscarActualizacion: () => llamar('plugin:updater|check', {}),
      descargarActualizacion: (id) => llamar('plugin:updater|download', { id }).then(sinValor),
      instalarActualizacion: (id) => llamar('plugin:updater|install', { id }).then(sinValor),
    }),
  });

  // A link meant for a new window (target "_blank", or Ctrl or Shift held) opens in the
  // system's browser or mail or phone program, unless a handler of the page took the click.
  const esquemasDelAbridor = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (evento) => {
    if (evento.defaultPrevented || evento.button !== 0 || evento.metaKey || evento.altKey) return;
    const destino = evento.target;
    const enlace = destino && typeof destino.closest === 'function' ? destino.closest('a, area') : null;
    if (!enlace || !enlace.href) return;
    if (enlace.target !== '_blank' && !evento.ctrlKey && !evento.shiftKey) return;
    let direccion;
    try {
      direccion = new URL(enlace.href);
    } catch {
      return;
    }
    if (!esquemasDelAbridor.includes(direccion.protocol)) return;
    evento.preventDefault();
    llamar('plugin:opener|open_url', { url: direccion.href }).catch(sinValor);
  });
})();
