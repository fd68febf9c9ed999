// The till bridge of product views. The shell's own start script has placed its internal
// object on the page just before this one runs; it is taken away at once on every page, so no
// page script ever sees it. On the invoicing origin the page then gets, under the name of the
// shell's page object, a frozen object whose one member `core` is a frozen object holding only
// the command-call function `invoke(command, arguments, options)`: the shape till pages are
// written against, so `<global>.core.invoke(…)` is the one way in. It is there only while the
// path is the till path or below it: the getter reads the path at each access, so a page that
// leaves the till page with the history interface loses the bridge at once.
(() => {
  'use strict';
  const origenDeCaja = "@ORIGEN_CAJA@";
  const rutaDeCaja = "@RUTA_CAJA@";
  const prefijoDeCaja = "@PREFIJO_CAJA@";
  const nombreGlobal = "@GLOBAL@";
  const nombreInterno = "@INTERNO@";

  // Taken now, before any page script could replace them.
  const descriptor = Object.getOwnPropertyDescriptor;
  const definir = Object.defineProperty;
  const congelar = Object.freeze;
  const tienePropia = Function.prototype.call.bind(Object.prototype.hasOwnProperty);
  const empiezaPor = Function.prototype.call.bind(String.prototype.startsWith);

  const interno = descriptor(window, nombreInterno);
  if (interno) delete window[nombreInterno];
  if (location.origin !== origenDeCaja) return;
  const llamar = interno && interno.value && interno.value.invoke;
  if (typeof llamar !== 'function') return;
  if (tienePropia(window, nombreGlobal)) return;

  const puente = congelar({
    core: congelar({
      invoke: congelar((comando, argumentos, opciones) => llamar(comando, argumentos, opciones)),
    }),
  });
  definir(window, nombreGlobal, {
    configurable: false,
    enumerable: false,
    get: () => {
      const ruta = location.pathname;
      return ruta === rutaDeCaja || empiezaPor(ruta, prefijoDeCaja) ? puente : undefined;
    },
  });
})();
