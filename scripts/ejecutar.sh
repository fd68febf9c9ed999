#!/usr/bin/env bash
# Sets up the machine, builds the program and opens its window on this desktop. Arguments go
# to the program (a "quenlora:" link, for one). With QUENLORA_COMPILACION=FOLDER it starts the
# program of that build folder, already configured, instead: the folder keeps its own
# configuration, so the tests run this script on their build without making a second one.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=programa.sh
source "$raiz/scripts/programa.sh"

# The program opens a window: say so before spending minutes on packages and the build.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'FIN'
No hay escritorio en esta sesión (ni DISPLAY ni WAYLAND_DISPLAY): el programa abre una ventana.
Sin escritorio, puede abrirse en una pantalla virtual:
  apt-get update && apt-get install -y xvfb    (como root; si no, con sudo delante)
  Xvfb :99 -nolisten tcp &
  DISPLAY=:99 bash scripts/ejecutar.sh
La pantalla virtual queda como otro trabajo: Ctrl+C termina el programa solo, y `kill %1` la
pantalla después.
FIN
  exit 1
fi

compilacion=${QUENLORA_COMPILACION:-}
if [ -z "$compilacion" ]; then
  bash "$raiz/scripts/instalar-dependencias.sh"
  compilacion="$raiz/build"
  cmake -S "$raiz" -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUENLORA_PRUEBAS=OFF >/dev/null
fi
cmake --build "$compilacion" --target quenlora
programa=$(programa_de "$compilacion")
exec "$programa" "$@"
