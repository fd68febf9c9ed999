#!/usr/bin/env bash
# Sets up the machine, builds the program and opens its window on this desktop. Arguments go
# to the program (a "quenlora:" link, for one).
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$raiz/scripts/instalar-dependencias.sh"

compilacion="$raiz/build"
cmake -S "$raiz" -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLORA_PRUEBAS=OFF >/dev/null
cmake --build "$compilacion" --target quenlora
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No hay escritorio en esta sesión (ni DISPLAY ni WAYLAND_DISPLAY): el programa abre una ventana." >&2
  exit 1
fi
exec "$compilacion/src/quenlora" "$@"
