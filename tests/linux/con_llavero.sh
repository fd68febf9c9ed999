#!/usr/bin/env bash
# Runs a test program against a Secret Service of its own: a private D-Bus session with a
# GNOME Keyring daemon whose login keyring is created and unlocked without a prompt, all in a
# temporary home, so that no real keyring is touched. With --sin-servicio the program gets a
# session bus address that leads nowhere instead, as on a machine without any secret service.
# With --con-pantalla the program keeps the display it was started on (for windows).
set -euo pipefail

sin_servicio=0
con_pantalla=0
case "${1:-}" in
  --sin-servicio) sin_servicio=1; shift ;;
  --con-pantalla) con_pantalla=1; shift ;;
esac

hogar=$(mktemp -d)
trap 'rm -rf "$hogar"' EXIT
mkdir -m 700 "$hogar/run"
export HOME="$hogar" XDG_RUNTIME_DIR="$hogar/run" XDG_DATA_HOME="$hogar/.local/share"
export XDG_CONFIG_HOME="$hogar/.config" XDG_CACHE_HOME="$hogar/.cache"
# The program checks that no file under this folder holds a secret in the clear.
export QUENLORA_HOGAR_DE_PRUEBA="$hogar"
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
[ "$con_pantalla" -eq 1 ] || unset DISPLAY

if [ "$sin_servicio" -eq 1 ]; then
  DBUS_SESSION_BUS_ADDRESS="unix:path=$hogar/run/sin-bus" "$@"
  exit
fi

# The bus of con-pantalla.sh, which starts nothing on demand: no keyring but the one started
# here (or by a test that stops it and starts another), and on a display no accessibility bus
# that WebKit's web process would otherwise ask for.
bus=(dbus-run-session
     --config-file="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/sesion-dbus.conf")

# A non-empty password on standard input makes the daemon create and unlock "login" (a test
# that starts a daemon of its own gives the same one). It takes the service's bus name a
# moment after it returns; the program starts only once it has. Once the program ends, whatever
# it did, the daemon and whichever owns the name then are stopped by their process ids, each
# only while that id is still a keyring daemon's.
"${bus[@]}" -- bash -c '
  dueno() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus \
      /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
      string:org.freedesktop.secrets 2>/dev/null | awk "/uint32/ { print \$2 }"
  }
  printf %s "clave-de-prueba" |
    gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  demonio=
  for _ in $(seq 1200); do
    demonio=$(dueno)
    [ -n "$demonio" ] && break
    sleep 0.05
  done
  if [ -z "$demonio" ]; then
    echo "el servicio de secretos no llegó a arrancar" >&2
    exit 1
  fi
  parar() {
    for p in "$demonio" $(dueno); do
      [ "$(cat "/proc/$p/comm" 2>/dev/null)" = gnome-keyring-d ] && kill "$p" 2>/dev/null
    done
    true
  }
  trap parar EXIT
  "$@"' quenlora "$@"
