#!/usr/bin/env bash
# A long campaign: runs each fuzz target (or the ones named) up to a number of executions or a
# time limit, whichever comes first, at the lowest priority and at most [parallel] targets at
# once. Each run works on its own copy of the target's working corpus and of its executable (so
# a rebuild during the campaign does not disturb it); new inputs are merged back into
# build-fuzz/corpus/<target> when the run ends. Prints executions, executions per second and
# findings per target; findings are left in build-fuzz/hallazgos/<target>/. An input counts as
# hung after QUENLORA_PLAZO seconds (default 60, not 10: at the lowest priority on a busy machine
# a run can wait that long for the processor; a finding is replayed at normal priority).
#   QUENLORA_EJECUCIONES=10000000 QUENLORA_PARALELOS=2 QUENLORA_LIMITE=3600 \
#     bash tests/fuzz/campana.sh [target...]
# Build the targets first (tests/fuzz/fuzzear.sh 1 builds them all).
set -euo pipefail

raiz="$(cd "$(dirname "$0")/../.." && pwd)"
construccion="$raiz/build-fuzz"
ejecuciones="${QUENLORA_EJECUCIONES:-10000000}"
paralelos="${QUENLORA_PARALELOS:-2}"
limite="${QUENLORA_LIMITE:-3600}"
campana="$construccion/campana"
mkdir -p "$campana"

objetivos=("$@")
if [ "${#objetivos[@]}" -eq 0 ]; then
  for carpeta in "$raiz"/tests/fuzz/corpus/*/; do
    objetivos+=("$(basename "$carpeta")")
  done
fi

correr() {
  local objetivo="$1"
  local propio="$campana/$objetivo"
  local comun="$construccion/corpus/$objetivo"
  local hallazgos="$construccion/hallazgos/$objetivo"
  rm -rf "$propio"
  mkdir -p "$propio/corpus" "$comun" "$hallazgos"
  cp "$construccion/tests/fuzz/fuzz_$objetivo" "$propio/fuzz"
  cp -r "$comun/." "$propio/corpus/"
  nice -n 19 "$propio/fuzz" "$propio/corpus" "$raiz/tests/fuzz/corpus/$objetivo" \
    -runs="$ejecuciones" -max_total_time="$limite" -print_final_stats=1 \
    -artifact_prefix="$hallazgos/" -max_len=65536 -timeout="${QUENLORA_PLAZO:-60}" -rss_limit_mb=4096 \
    >"$campana/$objetivo.log" 2>&1 || true
  nice -n 19 "$propio/fuzz" -merge=1 "$comun" "$propio/corpus" >"$campana/$objetivo.merge.log" 2>&1 || true
  rm -rf "$propio"
}

for objetivo in "${objetivos[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$paralelos" ]; do wait -n || true; done
  echo "$(date -u +%H:%M:%S) empieza $objetivo"
  correr "$objetivo" &
done
wait

printf '%-24s %14s %10s %9s\n' objetivo ejecuciones "ejec./s" hallazgos
for objetivo in "${objetivos[@]}"; do
  registro="$campana/$objetivo.log"
  hechas="$(sed -n 's/^stat::number_of_executed_units: *//p' "$registro" | tail -1)"
  por_segundo="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$registro" | tail -1)"
  encontrados="$(find "$construccion/hallazgos/$objetivo" -maxdepth 1 -type f \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)"
  printf '%-24s %14s %10s %9s\n' "$objetivo" "${hechas:-?}" "${por_segundo:-?}" "$encontrados"
done
