#!/usr/bin/env bash
# Runs a command on a private X server and a private D-Bus session bus (sesion-dbus.conf), with a home, runtime
# folder and XDG folders of its own that are removed afterwards. The X server picks its own
# free display number, so several of these can start side by side.
set -uo pipefail

privada=$(mktemp -d "${TMPDIR:-/tmp}/quenlora-pantalla-XXXXXX")
chmod 700 "$privada"
mkdir -p "$privada/home" "$privada/ejecucion"
chmod 700 "$privada/ejecucion"

# No reset when the last client leaves: a program started right after the previous one ended
# (a restart, as the end-to-end suite does) could connect while the server resets and wait
# forever for the server's reply, showing no window.
exec {pantalla}< <(exec Xvfb -displayfd 1 -screen 0 1400x1000x24 -nolisten tcp -noreset 2>/dev/null)
xvfb=$!
terminar() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$privada"
}
trap terminar EXIT

if ! read -r -t 30 numero <&"$pantalla"; then
  echo "no arrancó el servidor X" >&2
  exit 1
fi

export DISPLAY=":$numero"
export HOME="$privada/home"
export XDG_RUNTIME_DIR="$privada/ejecucion"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME WAYLAND_DISPLAY
unset DBUS_SESSION_BUS_ADDRESS
# No accessibility bus: it only adds start-up time and noise here.
export NO_AT_BRIDGE=1
# The JavaScript engine's shared pointers, seen by the sanitized binary (see ubsan-gtk.supp).
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/ubsan-gtk.supp"
dbus-run-session --config-file="$(dirname "${BASH_SOURCE[0]}")/sesion-dbus.conf" -- "$@"
