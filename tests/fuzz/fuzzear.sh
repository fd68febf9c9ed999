#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) with libFuzzer for a bounded time each, on a
# working corpus seeded from tests/fuzz/corpus/<target> and the test data, and prints the
# executions and findings of each (a target stops at its first finding). Findings are left in
# build-fuzz/hallazgos/<target>/; each one becomes a small case in the ordinary tests and its
# input a file of the corpus.
#   bash tests/fuzz/fuzzear.sh [seconds per target, default 60] [target...]
set -euo pipefail

raiz="$(cd "$(dirname "$0")/../.." && pwd)"
segundos="${1:-60}"
shift || true

bash "$raiz/scripts/instalar-dependencias.sh" --fuzz
construccion="$raiz/build-fuzz"
CC=clang-19 CXX=clang++-19 cmake -S "$raiz" -B "$construccion" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLORA_PRUEBAS=OFF -DQUENLORA_FUZZ=ON \
  -DQUENLORA_SANITIZAR=ON >/dev/null

objetivos=("$@")
if [ "${#objetivos[@]}" -eq 0 ]; then
  for carpeta in "$raiz"/tests/fuzz/corpus/*/; do
    objetivos+=("$(basename "$carpeta")")
  done
fi
cmake --build "$construccion" --target "${objetivos[@]/#/fuzz_}" >/dev/null

# Extra seeds from the ordinary tests' data, where a target reads the same kind of input.
declare -A semillas=(
  [documento_impresion]="$raiz/tests/datos/caja"
)

printf '%-24s %14s %10s %9s\n' objetivo ejecuciones "ejec./s" hallazgos
for objetivo in "${objetivos[@]}"; do
  trabajo="$construccion/corpus/$objetivo"
  hallazgos="$construccion/hallazgos/$objetivo"
  mkdir -p "$trabajo" "$hallazgos"
  registro="$construccion/hallazgos/$objetivo.log"
  "$construccion/tests/fuzz/fuzz_$objetivo" "$trabajo" "$raiz/tests/fuzz/corpus/$objetivo" \
    ${semillas[$objetivo]:-} -max_total_time="$segundos" -print_final_stats=1 \
    -artifact_prefix="$hallazgos/" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
    >"$registro" 2>&1 || true
  ejecuciones="$(sed -n 's/^stat::number_of_executed_units: *//p' "$registro" | tail -1)"
  por_segundo="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$registro" | tail -1)"
  encontrados="$(find "$hallazgos" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' \
    -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)"
  printf '%-24s %14s %10s %9s\n' "$objetivo" "${ejecuciones:-?}" "${por_segundo:-?}" "$encontrados"
done
