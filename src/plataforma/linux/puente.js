// The shell's page object `window.__QUENLORA__` and the opener's link handling, for the pages
// of the embedded interface. The shell injects this script at the start of every document in
// the top frame of each of its web views, in the page's own script world. It holds nothing of
// the program: a call leaves it as one text, in an event that the program's own script world
// (which no page script reaches) takes, checks and carries on; the answer comes back the same
// way. A page that replaces what this script uses only breaks its own calls.
// On every page it also leaves its internal object, holding only the command-call function,
// for the program's start scripts that run right after it; what a page may call is decided by
// the permission grants of the view's committed address in any case.
(() => {
  'use strict';
  const origenInterno = "@ORIGEN_INTERNO@";
  const eventoDeLlamada = "@EVENTO_LLAMADA@";
  const eventoDeRespuesta = "@EVENTO_RESPUESTA@";
  const eventoDeEntrega = "@EVENTO_ENTREGA@";
  const nombreGlobal = "@GLOBAL@";
  const nombreInterno = "@INTERNO@";

  // Taken now, before any page script could replace them.
  const Promesa = Promise;
  const EventoPropio = CustomEvent;
  const escuchar = EventTarget.prototype.addEventListener;
  const lanzar = EventTarget.prototype.dispatchEvent;
  const detalle = Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get;
  const aplicar = Reflect.apply;
  const indice = String.prototype.indexOf;
  const trozo = String.prototype.slice;
  const aTexto = JSON.stringify;
  const desdeTexto = JSON.parse;
  const tiene = Object.prototype.hasOwnProperty;
  const definir = Object.defineProperty;
  const congelar = Object.freeze;
  const textoDe = String;

  // The calls waiting for their answer, by number. No prototype: nothing a page puts on
  // Object.prototype reaches it.
  const pendientes = Object.create(null);
  let siguiente = 1;

  const detalleDe = (evento) => {
    try {
      return aplicar(detalle, evento, []);
    } catch (fallo) {
      return undefined;
    }
  };

  // "número:texto", the form both directions use.
  const partir = (texto) => {
    if (typeof texto !== 'string') return null;
    const dos = aplicar(indice, texto, [':']);
    if (dos < 1) return null;
    return [aplicar(trozo, texto, [0, dos]), aplicar(trozo, texto, [dos + 1])];
  };

  aplicar(escuchar, window, [
    eventoDeRespuesta,
    (evento) => {
      const partes = partir(detalleDe(evento));
      if (!partes) return;
      const pendiente = pendientes[partes[0]];
      if (!pendiente) return;
      delete pendientes[partes[0]];
      let sobre;
      try {
        sobre = desdeTexto(partes[1]);
      } catch (fallo) {
        pendiente.rechazar(textoDe(fallo));
        return;
      }
      if (aplicar(tiene, sobre, ['error'])) pendiente.rechazar(sobre.error);
      else pendiente.resolver(sobre.ok);
    },
  ]);

  function llamar(comando, argumentos) {
    let texto;
    try {
      texto = aTexto({ comando: textoDe(comando), argumentos: argumentos ?? {} });
    } catch (fallo) {
      return Promesa.reject(textoDe(fallo));
    }
    if (typeof texto !== 'string') return Promesa.reject('mensaje del puente no válido');
    const numero = textoDe(siguiente++);
    return new Promesa((resolver, rechazar) => {
      pendientes[numero] = { resolver, rechazar };
      aplicar(lanzar, window, [new EventoPropio(eventoDeLlamada, { detail: numero + ':' + texto })]);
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

  // The program's script world hands an event over as the text of [name, payload].
  aplicar(escuchar, window, [
    eventoDeEntrega,
    (evento) => {
      const texto = detalleDe(evento);
      if (typeof texto !== 'string') return;
      let nombre, carga;
      try {
        [nombre, carga] = desdeTexto(texto);
      } catch (fallo) {
        return;
      }
      for (const oyente of [...oyentes.values()]) {
        if (oyente.evento !== nombre) continue;
        try {
          oyente.alRecibir(carga);
        } catch (fallo) {
          setTimeout(() => {
            throw fallo;
          });
        }
      }
    },
  ]);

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
