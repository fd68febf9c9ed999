#!/usr/bin/env bash
# Builds the till's benchmark (RelWithDebInfo, in build-banco/) and runs it against a private
# CUPS server, reporting the median of each measurement over [repetitions] runs (default 15).
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
repeticiones=${1:-15}
compilacion="$raiz/build-banco"
cmake -S "$raiz" -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$compilacion" --target banco_caja
bash "$raiz/tests/linux/con_cups.sh" "$compilacion/bench/banco_caja" \
  --benchmark_repetitions="$repeticiones" --benchmark_report_aggregates_only=true
