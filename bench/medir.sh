#!/usr/bin/env bash
# Every measurement of the program, side by side with its floor, in one run:
#   bash bench/medir.sh [counted start-up runs, default 10]
# start-up (medir-arranque.sh), serving the largest embedded script, the executable's size,
# and product views and the command bridge (medir-vistas.sh, with its defaults).
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$raiz/scripts/instalar-dependencias.sh" --pruebas

compilacion="$raiz/build-banco"
cmake -S "$raiz" -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENLORA_PRUEBAS=OFF >/dev/null
cmake --build "$compilacion" --target quenlora ventana_desnuda medir_arranque servir_recursos \
  banco_vistas vistas_desnudas >/dev/null

echo "== start-up: the program beside a bare WebKitGTK window"
bash "$raiz/bench/medir-arranque.sh" "${1:-10}"

echo
echo "== serving the largest embedded script (median of 15 repetitions)"
"$compilacion/bench/servir_recursos" --benchmark_format=console 2>/dev/null |
  grep -E '_median|^Benchmark|^-'

echo
echo "== size of the executable with the embedded interface"
programa="$compilacion/src/app/quenlora"
despojado="$(mktemp)"
trap 'rm -f "$despojado"' EXIT
strip -o "$despojado" "$programa"
printf 'with debug information: %s bytes; stripped: %s bytes\n' \
  "$(stat -c %s "$programa")" "$(stat -c %s "$despojado")"

echo
bash "$raiz/bench/medir-vistas.sh"
