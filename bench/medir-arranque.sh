#!/usr/bin/env bash
# Builds the program as scripts/ejecutar.sh does, and the bare WebKitGTK window, and measures
# both start-ups side by side on a private display and session bus with an unlocked keyring of
# their own, as a person's session has. Arguments: the number of counted runs of each (default
# 10), and optionally an earlier build of the program to measure in the same rounds.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../scripts/programa.sh
source "$raiz/scripts/programa.sh"
bash "$raiz/scripts/instalar-dependencias.sh" --pruebas

compilacion="$raiz/build-banco"
cmake -S "$raiz" -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENLORA_PRUEBAS=OFF >/dev/null
cmake --build "$compilacion" --target quenlora ventana_desnuda medir_arranque
programa=$(programa_de "$compilacion")
exec "$raiz/tests/con-pantalla.sh" "$raiz/tests/linux/con_llavero.sh" --con-pantalla \
  "$compilacion/bench/medir_arranque" "${1:-10}" "$programa" \
  "$compilacion/bench/ventana_desnuda" ${2:+"$2"}
