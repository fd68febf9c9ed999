// Tells the shell, before the engine asks whether a navigation may go, that the top document is
// about to follow a link or send a form, and where to. The engine's question does not say which
// frame navigates; this notice does, so the shell can decide the top document's navigation
// before anything is requested. The shell injects it at the start of every document in the top
// frame of a view whose navigations it decides. A notice only says "this frame"; the decision
// is the shell's, so a page that sends false ones gains nothing. Frames reach the same handler:
// a notice carries the view's secret, which lives only in this closure, and the shell drops
// any message without it, and any address longer than it takes.
(() => {
  'use strict';
  const secreto = "@SECRETO@";
  const maximo = Number("@MAXIMO@");
  const manejadores = window.webkit && window.webkit.messageHandlers;
  const manejador = manejadores && manejadores["@MANEJADOR@"];
  if (!manejador) return;

  // Taken now, before any page script could replace them.
  const publicar = manejador.postMessage.bind(manejador);
  const Direccion = URL;
  const Parametros = URLSearchParams;
  const DatosDeFormulario = FormData;
  const Enlace = HTMLAnchorElement;
  const Area = HTMLAreaElement;
  const Formulario = HTMLFormElement;
  const escuchar = EventTarget.prototype.addEventListener.bind(window);
  const atributo = Element.prototype.getAttribute;
  const tieneAtributo = Element.prototype.hasAttribute;
  const camino = Event.prototype.composedPath;

  const avisar = (destino) => {
    const direccion = String(destino);
    if (direccion.length > maximo) return;
    try {
      publicar({ secreto, direccion });
    } catch (fallo) {
      // A notice that cannot go leaves the decision to the shell's later check.
    }
  };

  // A target name that leads to this top frame: none, or one of the names of itself.
  const aEsteMarco = (nombre) => {
    const n = String(nombre || '').toLowerCase();
    return n === '' || n === '_self' || n === '_top' || n === '_parent';
  };
  const destinoPorDefecto = () => {
    const base = document.querySelector('base[target]');
    return base ? atributo.call(base, 'target') : '';
  };

  escuchar(
    'click',
    (evento) => {
      if (evento.button !== 0) return;
      for (const nodo of camino.call(evento)) {
        if (!(nodo instanceof Enlace) && !(nodo instanceof Area)) continue;
        if (!tieneAtributo.call(nodo, 'href') || tieneAtributo.call(nodo, 'download')) return;
        const objetivo = tieneAtributo.call(nodo, 'target')
          ? atributo.call(nodo, 'target')
          : destinoPorDefecto();
        if (aEsteMarco(objetivo)) avisar(nodo.href);
        return;
      }
    },
    true,
  );

  escuchar(
    'submit',
    (evento) => {
      const formulario = evento.target;
      if (!(formulario instanceof Formulario)) return;
      const boton = evento.submitter;
      const delBoton = (nombre) => boton && tieneAtributo.call(boton, nombre);
      const objetivo = delBoton('formtarget')
        ? atributo.call(boton, 'formtarget')
        : tieneAtributo.call(formulario, 'target')
          ? atributo.call(formulario, 'target')
          : destinoPorDefecto();
      if (!aEsteMarco(objetivo)) return;
      const metodo = (delBoton('formmethod') ? boton.formMethod : formulario.method).toLowerCase();
      if (metodo === 'dialog') return;
      let destino;
      try {
        destino = new Direccion(delBoton('formaction') ? boton.formAction : formulario.action);
        if (metodo !== 'post') {
          destino.search = new Parametros(new DatosDeFormulario(formulario, boton)).toString();
        }
      } catch (fallo) {
        return;
      }
      avisar(destino.href);
    },
    true,
  );
})();
