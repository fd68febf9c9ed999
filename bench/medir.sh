#!/usr/bin/env bash
# Every measurement of the program, side by side with its floor, in one run:
#   bash bench/medir.sh [counted start-up runs, default 10] [earlier build folder]
# start-up and first screen (medir-arranque.sh), serving the largest embedded script, the
# executable's size, and product views and the command bridge (medir-vistas.sh, with its
# defaults). With the build folder of an earlier commit (built as this one is, in
# RelWithDebInfo), its program is measured in the same rounds as the start-up and its asset
# figures printed beside.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../scripts/programa.sh
source "$raiz/scripts/programa.sh"
bash "$raiz/scripts/instalar-dependencias.sh" --pruebas
anterior="${2:-}"
programa_anterior=
if [ -n "$anterior" ]; then programa_anterior=$(programa_de "$anterior"); fi

compilacion="$raiz/build-banco"
cmake -S "$raiz" -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENLORA_PRUEBAS=OFF >/dev/null
cmake --build "$compilacion" --target quenlora ventana_desnuda medir_arranque servir_recursos \
  banco_vistas vistas_desnudas >/dev/null

echo "== start-up and first screen: the program beside a bare WebKitGTK window"
bash "$raiz/bench/medir-arranque.sh" "${1:-10}" ${programa_anterior:+"$programa_anterior"}

despojado="$(mktemp)"
trap 'rm -f "$despojado"' EXIT
for carpeta in "$compilacion" ${anterior:+"$anterior"}; do
  echo
  echo "== $carpeta"
  echo "the interface's largest scripts (bytes):"
  find "$carpeta/interfaz-dist" -name '*.js' -printf '%s %P\n' | sort -rn | head -6
  echo "serving the largest embedded script (median of 15 repetitions):"
  "$carpeta/bench/servir_recursos" --benchmark_format=console 2>/dev/null |
    grep -E '_median|^Benchmark|^-'
  programa=$(programa_de "$carpeta")
  strip -o "$despojado" "$programa"
  printf 'size of the executable with the embedded interface: with debug information %s bytes; stripped %s bytes\n' \
    "$(stat -c %s "$programa")" "$(stat -c %s "$despojado")"
done

echo
bash "$raiz/bench/medir-vistas.sh"
