// The program's side of the command bridge inside the web process. The shell injects it at the
// start of every document in the top frame of each of its web views, in a script world of the
// program's own: page scripts and frames never reach this world, its globals or the handler it
// posts to, and nothing they replace in their own world changes what runs here.
// A call comes from the page's world as the text "number:call" of an event; only a text of at
// most the bridge's limit goes on to the program, as a text, so the program never decodes a
// value a page built. At most a few calls of one document, and a few of its megabytes, wait for
// the program at a time (so the program's main thread takes in a large call or two between its
// other work, never a pile of them at once), the next ones wait here in their order, and beyond
// a bound they are refused at once: a page that floods the bridge slows only itself. Answers go
// back to the page's world the same way.
(() => {
  'use strict';
  const manejadores = window.webkit && window.webkit.messageHandlers;
  const manejador = manejadores && manejadores["@MANEJADOR@"];
  if (!manejador) return;
  const eventoDeLlamada = "@EVENTO_LLAMADA@";
  const eventoDeRespuesta = "@EVENTO_RESPUESTA@";
  const eventoDeEntrega = "@EVENTO_ENTREGA@";
  const nombreDeEntrega = "@ENTREGA@";
  const maximoDeBytes = Number("@MAXIMO@");
  const maximoEnCurso = Number("@EN_CURSO@");
  const maximoDeUnidadesEnCurso = 2 * maximoDeBytes;
  const maximoEnEspera = Number("@EN_ESPERA@");
  const textoGrande = "@TEXTO_GRANDE@";
  const textoSaturado = "@TEXTO_SATURADO@";
  const marcaDeRespuesta = "@MARCA_RESPUESTA@";
  const numeroValido = /^[0-9]{1,15}$/;
  const codificador = new TextEncoder();

  let enCurso = 0;
  let unidadesEnCurso = 0;
  const enEspera = [];
  // The first call waiting may go now: always when none is out, else within both bounds.
  const puedeIr = (texto) =>
    enCurso === 0 ||
    (enCurso < maximoEnCurso && unidadesEnCurso + texto.length <= maximoDeUnidadesEnCurso);

  const contestar = (numero, sobre) => {
    window.dispatchEvent(new CustomEvent(eventoDeRespuesta, { detail: numero + ':' + sobre }));
  };
  const fallo = (numero, texto) => contestar(numero, JSON.stringify({ error: String(texto) }));

  // UTF-8 takes at least one byte per UTF-16 unit and at most three.
  const cabe = (texto) =>
    texto.length <= maximoDeBytes &&
    (texto.length * 3 <= maximoDeBytes || codificador.encode(texto).length <= maximoDeBytes);

  const enviar = (numero, texto) => {
    enCurso++;
    unidadesEnCurso += texto.length;
    let respuesta;
    try {
      respuesta = manejador.postMessage(texto);
    } catch (error) {
      respuesta = Promise.reject(error);
    }
    // The program answers as the text of the promise's rejection, after its mark; a value is
    // WebKit's own answer for a call the program let go, any other failure WebKit's own.
    respuesta
      .then(
        (valor) => fallo(numero, valor),
        (error) => {
          const texto = error && error.message;
          if (typeof texto === 'string' && texto.startsWith(marcaDeRespuesta))
            return contestar(numero, texto.slice(marcaDeRespuesta.length));
          fallo(numero, texto || error);
        },
      )
      .finally(() => {
        enCurso--;
        unidadesEnCurso -= texto.length;
        while (enEspera.length > 0 && puedeIr(enEspera[0][1])) {
          const [n, t] = enEspera.shift();
          enviar(n, t);
        }
      });
  };

  window.addEventListener(
    eventoDeLlamada,
    (evento) => {
      const mensaje = evento.detail;
      if (typeof mensaje !== 'string') return;
      const dos = mensaje.indexOf(':');
      const numero = mensaje.slice(0, Math.max(dos, 0));
      if (!numeroValido.test(numero)) return;
      const texto = mensaje.slice(dos + 1);
      if (!cabe(texto)) return fallo(numero, textoGrande);
      if (enEspera.length === 0 && puedeIr(texto)) return enviar(numero, texto);
      if (enEspera.length >= maximoEnEspera) return fallo(numero, textoSaturado);
      enEspera.push([numero, texto]);
    },
    true,
  );

  // The shell hands an event to the page through this world, its payload as JSON text; the page
  // gets [name, payload] as one text.
  Object.defineProperty(window, nombreDeEntrega, {
    value: (nombre, textoDeCarga) => {
      const carga = JSON.parse(textoDeCarga);
      window.dispatchEvent(
        new CustomEvent(eventoDeEntrega, { detail: JSON.stringify([nombre, carga]) }),
      );
    },
  });
})();
