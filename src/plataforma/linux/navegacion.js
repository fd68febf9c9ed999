// Tells the shell, before the engine asks whether a navigation may go, that the top document is
// about to follow a link or send a form, and where to. The engine's question does not say which
// frame navigates; this notice does, so the shell can decide the top document's navigation
// before anything is requested. The shell injects it at the start of every document in the top
// frame of a view whose navigations it decides, in the program's own script world: no page
// script or frame reaches its handler, and it reports only what the person's own input starts
// (trusted events), so a page can forge no notice.
(() => {
  'use strict';
  const maximo = Number("@MAXIMO@");
  const manejadores = window.webkit && window.webkit.messageHandlers;
  const manejador = manejadores && manejadores["@MANEJADOR@"];
  if (!manejador) return;

  // An address longer than the shell keeps goes as its start, marked as cut by a leading space
  // (no address starts with one), so that a long link is still decided as the top document's.
  const avisar = (destino) => {
    const direccion = String(destino);
    const aviso = direccion.length > maximo ? ' ' + direccion.slice(0, maximo) : direccion;
    try {
      manejador.postMessage(aviso);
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
    return base ? base.getAttribute('target') : '';
  };

  window.addEventListener(
    'click',
    (evento) => {
      if (!evento.isTrusted || evento.button !== 0) return;
      for (const nodo of evento.composedPath()) {
        if (!(nodo instanceof HTMLAnchorElement) && !(nodo instanceof HTMLAreaElement)) continue;
        if (!nodo.hasAttribute('href') || nodo.hasAttribute('download')) return;
        const objetivo = nodo.hasAttribute('target')
          ? nodo.getAttribute('target')
          : destinoPorDefecto();
        if (aEsteMarco(objetivo)) avisar(nodo.href);
        return;
      }
    },
    true,
  );

  window.addEventListener(
    'submit',
    (evento) => {
      const formulario = evento.target;
      if (!evento.isTrusted || !(formulario instanceof HTMLFormElement)) return;
      const boton = evento.submitter;
      const delBoton = (nombre) => boton && boton.hasAttribute(nombre);
      const objetivo = delBoton('formtarget')
        ? boton.getAttribute('formtarget')
        : formulario.hasAttribute('target')
          ? formulario.getAttribute('target')
          : destinoPorDefecto();
      if (!aEsteMarco(objetivo)) return;
      const metodo = (delBoton('formmethod') ? boton.formMethod : formulario.method).toLowerCase();
      if (metodo === 'dialog') return;
      let destino;
      try {
        destino = new URL(delBoton('formaction') ? boton.formAction : formulario.action);
        if (metodo !== 'post') {
          destino.search = new URLSearchParams(new FormData(formulario, boton)).toString();
        }
      } catch (fallo) {
        return;
      }
      avisar(destino.href);
    },
    true,
  );
})();
