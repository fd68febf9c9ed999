#!/usr/bin/env bash
# Sets up the machine, builds the program and opens its window on this desktop. Arguments go
# to the program (a "quenlora:" link, for one).
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The program opens a window: say so before spending minutes on packages and the build.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'FIN'
No hay escritorio en esta sesión (ni DISPLAY ni WAYLAND_DISPLAY): el programa abre una ventana.
Sin escritorio, puede abrirse en una pantalla virtual:
  sudo apt-get install xvfb xauth
  xvfb-run -a bash scripts/ejecutar.sh
FIN
  exit 1
fi

bash "$raiz/scripts/instalar-dependencias.sh"

compilacion="$raiz/build"
cmake -S "$raiz" -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLORA_PRUEBAS=OFF >/dev/null
cmake --build "$compilacion" --target quenlora
exec "$compilacion/src/quenlora" "$@"
