#!/usr/bin/env bash
# Runs a test program against a Secret Service of its own: a private D-Bus session with a
# GNOME Keyring daemon whose login keyring is created and unlocked without a prompt, all in a
# temporary home, so that no real keyring is touched. With --sin-servicio the program gets a
# session bus address that leads nowhere instead, as on a machine without any secret service.
set -euo pipefail

sin_servicio=0
if [ "${1:-}" = "--sin-servicio" ]; then
  sin_servicio=1
  shift
fi

hogar=$(mktemp -d)
trap 'rm -rf "$hogar"' EXIT
mkdir -m 700 "$hogar/run"
export HOME="$hogar" XDG_RUNTIME_DIR="$hogar/run" XDG_DATA_HOME="$hogar/.local/share"
export XDG_CONFIG_HOME="$hogar/.config" XDG_CACHE_HOME="$hogar/.cache"
# The program checks that no file under this folder holds a secret in the clear.
export QUENLORA_HOGAR_DE_PRUEBA="$hogar"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

if [ "$sin_servicio" -eq 1 ]; then
  DBUS_SESSION_BUS_ADDRESS="unix:path=$hogar/run/sin-bus" "$@"
  exit
fi

# A non-empty password on standard input makes the daemon create and unlock "login". It takes
# the service's bus name a moment after it returns; the program starts only once it has, so
# that no call of the program starts a second daemon through bus activation. The daemon is
# stopped by its process id once the program ends, whatever the program did.
dbus-run-session -- bash -c '
  printf %s "clave-de-prueba" |
    gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  demonio=
  for _ in $(seq 200); do
    demonio=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus \
                /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
                string:org.freedesktop.secrets 2>/dev/null | awk "/uint32/ { print \$2 }")
    [ -n "$demonio" ] && break
    sleep 0.05
  done
  if [ -z "$demonio" ]; then
    echo "el servicio de secretos no llegó a arrancar" >&2
    exit 1
  fi
  trap "kill $demonio 2>/dev/null; true" EXIT
  "$@"' quenlora "$@"
