// The page that the measurements of product views and of the bridge drive from the main view,
// as the interface would: each step is started by the harness with a script, calls the program
// through the page object, and leaves its result in the document's title as "id:JSON". Times
// are taken here, on the page's clock.
const puente = window.__QUENLORA__;

if (puente) {
  const informar = (id, valor) => {
    document.title = id + ':' + JSON.stringify(valor);
  };
  const fallo = (id) => (error) => informar(id, { error: String(JSON.stringify(error)) });

  // Pages waiting for their product's view to be ready, by product key.
  const esperando = new Map();
  const alListo = (clave) => {
    const listo = esperando.get(clave);
    esperando.delete(clave);
    if (listo) listo();
  };

  const zona = { x: 0, y: 48, ancho: window.innerWidth, alto: window.innerHeight - 48 };

  window.banco = {
    // Opening a product: the command sent → the event that says its view is ready.
    abrir(id, clave) {
      const listo = new Promise((resolver) => esperando.set(clave, resolver));
      const inicio = performance.now();
      puente
        .invoke('abrir_producto', { clave, zona, oscuro: false, agente: navigator.userAgent })
        .then((yaSeVe) => (yaSeVe ? null : listo))
        .then(() => informar(id, performance.now() - inicio), fallo(id));
    },

    cerrar(id) {
      puente.invoke('cerrar_producto', {}).then(() => informar(id, null), fallo(id));
    },

    // `veces` synchronous calls one after the other: the whole time, in milliseconds (the
    // page's clock counts whole milliseconds only; each call's own time is taken where the
    // calls arrive).
    async idaYVuelta(id, veces) {
      try {
        const inicio = performance.now();
        for (let i = 0; i < veces; ++i) await puente.invoke('correo_no_leidos', {});
        informar(id, performance.now() - inicio);
      } catch (error) {
        fallo(id)(error);
      }
    },

    // `porSegundo` calls a second for `segundos` seconds, sent on time whatever comes back;
    // every answer (or refusal) is counted against the call it belongs to.
    carga(id, segundos, porSegundo) {
      const total = segundos * porSegundo;
      const respuestas = new Uint8Array(total);
      const tiempos = new Float64Array(total);
      let enviadas = 0;
      let rechazadas = 0;
      let contestadas = 0;
      const inicio = performance.now();
      const enviar = () => {
        const debidas = Math.min(total, Math.floor(((performance.now() - inicio) * porSegundo) / 1000));
        for (; enviadas < debidas; ++enviadas) {
          const n = enviadas;
          const salida = performance.now();
          const contar = (rechazada) => () => {
            respuestas[n] = Math.min(255, respuestas[n] + 1);
            tiempos[n] = performance.now() - salida;
            ++contestadas;
            if (rechazada) ++rechazadas;
          };
          puente.invoke('correo_no_leidos', {}).then(contar(false), contar(true));
        }
        if (enviadas < total) return setTimeout(enviar, 1);
        const fin = performance.now();
        // The last answers may still be on their way.
        const cerrar = (intentos) => {
          if (contestadas < total && intentos > 0) return setTimeout(() => cerrar(intentos - 1), 10);
          let una = 0;
          let ninguna = 0;
          let varias = 0;
          for (const r of respuestas) {
            if (r === 1) ++una;
            else if (r === 0) ++ninguna;
            else ++varias;
          }
          const ordenados = Array.from(tiempos).sort((a, b) => a - b);
          informar(id, {
            enviadas,
            segundos: (fin - inicio) / 1000,
            una,
            ninguna,
            varias,
            rechazadas,
            mediana: ordenados[Math.floor(total / 2)],
            p99: ordenados[Math.floor(total * 0.99)],
          });
        };
        cerrar(500);
      };
      enviar();
    },
  };

  puente.listen('producto-listo', alListo).then(() => {
    document.title = 'listo';
  });
}
