// Tells the shell, before the engine asks whether a navigation may go, that the top document is
// about to follow a link or send a form, and where to. The engine's question does not say which
// frame navigates; this notice does, so the shell can decide the top document's navigation
// before anything is requested. The shell injects it at the start of every document in the top
// frame of a view whose navigations it decides, in the program's own script world: no page
// script or frame reaches its handler, and it reports only what the person's own input starts
// (the engine's trusted clicks and keys, and a form sent by them), so a page can forge no
// notice.
(() => {
  'use strict';
  const maximo = Number("@MAXIMO@");
  const marcaEntera = "@AVISO_ENTERO@";
  const marcaCortada = "@AVISO_CORTADO@";
  const manejadores = window.webkit && window.webkit.messageHandlers;
  const manejador = manejadores && manejadores["@MANEJADOR@"];
  if (!manejador) return;

  // SHA-256 of a text's UTF-8 bytes, in hexadecimal: it names an address too long to carry
  // whole. Computed here, at once, since the notice must go before the navigation does.
  const constantes = Uint32Array.from(
    ('428a2f98 71374491 b5c0fbcf e9b5dba5 3956c25b 59f111f1 923f82a4 ab1c5ed5 ' +
      'd807aa98 12835b01 243185be 550c7dc3 72be5d74 80deb1fe 9bdc06a7 c19bf174 ' +
      'e49b69c1 efbe4786 0fc19dc6 240ca1cc 2de92c6f 4a7484aa 5cb0a9dc 76f988da ' +
      '983e5152 a831c66d b00327c8 bf597fc7 c6e00bf3 d5a79147 06ca6351 14292967 ' +
      '27b70a85 2e1b2138 4d2c6dfc 53380d13 650a7354 766a0abb 81c2c92e 92722c85 ' +
      'a2bfe8a1 a81a664b c24b8b70 c76c51a3 d192e819 d6990624 f40e3585 106aa070 ' +
      '19a4c116 1e376c08 2748774c 34b0bcb5 391c0cb3 4ed8aa4a 5b9cca4f 682e6ff3 ' +
      '748f82ee 78a5636f 84c87814 8cc70208 90befffa a4506ceb bef9a3f7 c67178f2')
      .split(' ')
      .map((h) => parseInt(h, 16)),
  );
  const rotar = (x, n) => (x >>> n) | (x << (32 - n));
  const sha256 = (texto) => {
    const datos = new TextEncoder().encode(texto);
    const largo = Math.ceil((datos.length + 9) / 64) * 64;
    const bloques = new Uint8Array(largo);
    bloques.set(datos);
    bloques[datos.length] = 0x80;
    const vista = new DataView(bloques.buffer);
    vista.setUint32(largo - 8, Math.floor(datos.length / 0x20000000));
    vista.setUint32(largo - 4, (datos.length * 8) >>> 0);
    const h = Uint32Array.of(
      0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
    );
    const w = new Uint32Array(64);
    const v = new Uint32Array(8);
    for (let i = 0; i < largo; i += 64) {
      for (let t = 0; t < 16; t++) w[t] = vista.getUint32(i + 4 * t);
      for (let t = 16; t < 64; t++) {
        const s0 = rotar(w[t - 15], 7) ^ rotar(w[t - 15], 18) ^ (w[t - 15] >>> 3);
        const s1 = rotar(w[t - 2], 17) ^ rotar(w[t - 2], 19) ^ (w[t - 2] >>> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
      }
      v.set(h);
      for (let t = 0; t < 64; t++) {
        const [a, b, c, d, e, f, g, hh] = v;
        const t1 = hh + (rotar(e, 6) ^ rotar(e, 11) ^ rotar(e, 25)) + ((e & f) ^ (~e & g)) +
          constantes[t] + w[t];
        const t2 = (rotar(a, 2) ^ rotar(a, 13) ^ rotar(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        v.copyWithin(1, 0, 7);
        v[4] += t1;
        v[0] = t1 + t2;
      }
      for (let j = 0; j < 8; j++) h[j] += v[j];
    }
    return Array.from(h, (x) => x.toString(16).padStart(8, '0')).join('');
  };

  // A notice names the address whole (its mark and the address without its fragment), or, for
  // one longer than the shell keeps, by the SHA-256 of that (the other mark and the digest), so
  // that a long link is still decided as the top document's and no other address passes for it.
  const avisar = (destino) => {
    const direccion = String(destino);
    const almohadilla = direccion.indexOf('#');
    const sinFragmento = almohadilla < 0 ? direccion : direccion.slice(0, almohadilla);
    const aviso =
      sinFragmento.length > maximo
        ? marcaCortada + sha256(sinFragmento)
        : marcaEntera + sinFragmento;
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

  // The person's last input, kept until the task that handles it ends: a form is sent as theirs
  // only when its submitter is what they clicked or they pressed Enter in one of its fields. A
  // script's requestSubmit() sends a trusted submit too, even from the handler of a click of
  // theirs elsewhere.
  let pulsados = [];
  let formularioDeIntro = null;
  const olvidarEntrada = () => {
    pulsados = [];
    formularioDeIntro = null;
  };
  const hastaElFinDeLaTarea = () => setTimeout(olvidarEntrada);

  window.addEventListener(
    'keydown',
    (evento) => {
      if (!evento.isTrusted || evento.key !== 'Enter') return;
      const campo = evento.composedPath()[0];
      formularioDeIntro = (campo && campo.form) || null;
      hastaElFinDeLaTarea();
    },
    true,
  );

  window.addEventListener(
    'click',
    (evento) => {
      if (!evento.isTrusted || evento.button !== 0) return;
      pulsados = evento.composedPath();
      hastaElFinDeLaTarea();
      for (const nodo of pulsados) {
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
      if (!(boton && pulsados.includes(boton)) && formularioDeIntro !== formulario) return;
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
