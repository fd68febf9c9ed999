// The entry page of the shell's tests. In the main window it tells the log what its local
// storage held, listens to two native events, writes each one it gets to the log, and then tells
// the log that it is ready; in the calculator
// window it tries a command that only the main window may call and leaves what happened in the
// document's title, since the calculator may not write the log.
const puente = window.__QUENLORA__;
const parametros = new URLSearchParams(location.search);

if (parametros.get('utilidad') === 'calculadora') {
  puente.invoke('ajustes_guardar', { ajustes: {} }).then(
    () => {
      document.title = 'resultado:' + JSON.stringify({ admitida: true });
    },
    (error) => {
      document.title = 'resultado:' + JSON.stringify({ rechazo: error });
    },
  );
} else {
  const anotar = (texto) => puente.invoke('anotar_registro', { origen: 'prueba', texto });
  // What an earlier load left in the profile's storage, before this load leaves its own.
  const almacenado = localStorage.getItem('prueba');
  localStorage.setItem('prueba', 'guardado');
  anotar('almacen ' + almacenado)
    .then(() => puente.listen('prueba-evento', (carga) => anotar('evento ' + JSON.stringify(carga))))
    .then(() =>
      puente.listen('descarga-terminada', (carga) => anotar('descarga ' + JSON.stringify(carga))),
    )
    .then(() => anotar('lista'));
}
