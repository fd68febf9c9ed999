#!/usr/bin/env bash
# Starts the program through a command and does what a person does with it, on a private
# display, session bus, home and keyring (tests/con-pantalla.sh, tests/linux/con_llavero.sh) in
# a private network namespace with the loopback alone, so nothing leaves the machine:
# the main window maps and shows the welcome screen; a close of the window hides it to the
# tray (this desktop has one); the tray's "Salir de Quenlora" ends the program with code 0.
# Started again, the program ends with code 0 on Ctrl+C (SIGINT) too.
#   ventana_y_salida.sh MODULO ESCRITORIO PROGRAMA SALIDA COMMAND...
# MODULO is the end-to-end suite's GTK module, which reads the page; ESCRITORIO the tray and
# window manager stand-in (escritorio_de_prueba); PROGRAMA the executable the command starts
# (the module acts in that one only); SALIDA the folder for screenshots and the program's output.
# Root only (the namespace); any other user sees the test skipped (exit code 77).
set -uo pipefail
aqui=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
raiz=$(cd "$aqui/../.." && pwd)

if [ -z "${QUENLORA_VENTANA_Y_SALIDA:-}" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "esta prueba necesita root (espacio de nombres de red propio): omitida"
    exit 77
  fi
  for herramienta in unshare ip xdotool import curl Xvfb gnome-keyring-daemon; do
    command -v "$herramienta" >/dev/null ||
      { echo "falta $herramienta (bash scripts/instalar-dependencias.sh --pruebas)" >&2; exit 1; }
  done
  rm -rf "$4"
  mkdir -p "$4"
  # The loopback up with a default route over it, so the page sees itself online.
  exec env QUENLORA_VENTANA_Y_SALIDA=1 unshare --net bash -c \
    'ip link set lo up && ip route add default dev lo && exec "$@"' red \
    bash "$raiz/tests/con-pantalla.sh" bash "$raiz/tests/linux/con_llavero.sh" --con-pantalla \
    bash "${BASH_SOURCE[0]}" "$@"
fi

modulo=$1 escritorio=$2 programa=$3 salida=$4
shift 4
export LSAN_OPTIONS="suppressions=$raiz/tests/lsan-gtk.supp:print_suppressions=0"
coproc ESCRITORIO { exec "$escritorio" 2>"$salida/escritorio.log"; }
# orden TEXT: a command to the desktop stand-in; its answer in $respuesta (not printed: a
# command substitution's subshell would not have the stand-in's pipes).
orden() {
  echo "$*" >&"${ESCRITORIO[1]}"
  read -r -t 150 respuesta <&"${ESCRITORIO[0]}" || respuesta="mal: sin respuesta"
}

read -r -t 30 respuesta <&"${ESCRITORIO[0]}"
[ "${respuesta:-}" = lista ] || { echo "la bandeja de prueba no arrancó" >&2; exit 1; }

export GTK_MODULES=$modulo QUENLORA_EXTREMO_EJECUTABLE=$programa
export QUENLORA_EXTREMO_ORDENES="$XDG_RUNTIME_DIR/modulo.sock"
# The interface in Spanish whatever the machine says: the texts below are looked for.
export LANGUAGE=es
registro="$salida/programa.log"
inicio=$SECONDS
"$@" >"$registro" 2>&1 &
pid=$!
terminar() {
  kill "$pid" 2>/dev/null
  kill "$ESCRITORIO_PID" 2>/dev/null
}
trap terminar EXIT

fallar() {
  echo "FALLO: $*" >&2
  import -window root "$salida/fallo.png" 2>/dev/null
  echo "--- lo último que escribió la orden ($registro):" >&2
  tail -25 "$registro" >&2
  exit 1
}

# esperar WHAT SECONDS COMMAND...: until the command succeeds, while the program runs.
esperar() {
  local que=$1 fin=$((SECONDS + $2))
  shift 2
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || fallar "el programa terminó antes de $que"
    [ "$SECONDS" -lt "$fin" ] || fallar "no llegó $que"
    sleep 0.2
  done
}

ventana_principal() { xdotool search --onlyvisible --name '^Quenlora$' 2>/dev/null | head -1; }
ventana_visible() { [ -n "$(ventana_principal)" ]; }
ventana_oculta() { [ -z "$(ventana_principal)" ]; }
# pagina BODY: true when the function body, run in the interface's page, answers true.
pagina() {
  [ "$(curl -sS --max-time 40 --unix-socket "$QUENLORA_EXTREMO_ORDENES" -X POST \
         --data-binary "$1" "http://programa/js?vista=app" 2>/dev/null)" = true ]
}
bienvenida() {
  pagina '
    const a_la_vista = (e) => {
      for (let x = e; x; x = x.parentElement)
        if (parseFloat(getComputedStyle(x).opacity) < 1) return false;
      const c = e.getBoundingClientRect();
      return c.width > 0 && c.height > 0;
    };
    const hay = (selector, texto) => [...document.querySelectorAll(selector)]
      .some((e) => e.textContent.includes(texto) && a_la_vista(e));
    return hay("h1", "Todo tu negocio") && hay("button", "Entrar con Quenlora");'
}
# The screen lags behind the page under the sanitizers: the finite animations over and two
# frames drawn since.
pantalla_quieta() {
  pagina '
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return document.getAnimations().every((a) =>
      a.playState !== "running" || a.effect?.getComputedTiming().iterations === Infinity);'
}

esperar "la ventana principal" 240 ventana_visible
echo "ventana principal a los $((SECONDS - inicio)) s"
esperar "la pantalla de bienvenida" 60 bienvenida
esperar "el fin de las animaciones" 30 pantalla_quieta
sleep 0.5
import -window root "$salida/bienvenida.png" || fallar "no se pudo capturar la pantalla"

orden bandeja
[[ "$respuesta" == bien* ]] || fallar "$respuesta"
orden cerrar "$(ventana_principal)"
[ "$respuesta" = bien ] || fallar "$respuesta"
esperar "la ventana oculta en la bandeja tras cerrarla" 30 ventana_oculta
hijos=$(pgrep -P "$pid" || true)
orden pulsar "Salir de Quenlora"
[ "$respuesta" = bien ] || fallar "$respuesta"

# terminado TRAS: waits for the program to end after TRAS, and checks its code is 0; then for
# the processes it had started ($hijos, WebKit's), which end a moment after it and write into
# the private home until then.
terminado() {
  local fin=$((SECONDS + 60)) codigo hijo
  while kill -0 "$pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$fin" ] || fallar "el programa no terminó tras $1"
    sleep 0.2
  done
  wait "$pid"
  codigo=$?
  [ "$codigo" -eq 0 ] || fallar "el programa terminó con el código $codigo tras $1"
  for hijo in $hijos; do
    while kill -0 "$hijo" 2>/dev/null; do
      [ "$SECONDS" -lt "$fin" ] || fallar "un proceso del programa ($hijo) siguió tras $1"
      sleep 0.2
    done
  done
}
terminado "«Salir de Quenlora»"
echo "bienvenida a la vista, cerrada a la bandeja y «Salir de Quenlora»: código 0"

# Once more, ended as Ctrl+C in its terminal ends it: SIGINT, to the program the command became.
registro="$salida/programa-ctrl-c.log"
# The page module of the new program listens on the same path; the ended one left its socket.
rm -f "$QUENLORA_EXTREMO_ORDENES"
"$@" >"$registro" 2>&1 &
pid=$!
esperar "la ventana principal otra vez" 240 ventana_visible
esperar "la pantalla de bienvenida otra vez" 60 bienvenida
hijos=$(pgrep -P "$pid" || true)
kill -INT "$pid"
terminado "Ctrl+C (SIGINT)"
echo "Ctrl+C (SIGINT) con la ventana a la vista: código 0"
