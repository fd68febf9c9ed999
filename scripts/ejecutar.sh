#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it. Arguments go to the program.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$raiz/scripts/instalar-dependencias.sh"

compilacion="$raiz/build"
cmake -S "$raiz" -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLORA_PRUEBAS=OFF >/dev/null
cmake --build "$compilacion" --target quenlora
exec "$compilacion/src/quenlora" "$@"
