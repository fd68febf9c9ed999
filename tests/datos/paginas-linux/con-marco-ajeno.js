// Holds a frame of another origin, which tries the command bridge and reports what it could
// do; the report goes to the log through this page's own bridge, then "fin".
const puente = window.__QUENLORA__;
const anotar = (texto) => puente.invoke('anotar_registro', { origen: 'prueba', texto });

window.addEventListener('message', (evento) => {
  anotar('marco ' + JSON.stringify(evento.data)).then(() => anotar('fin'));
});
