#!/usr/bin/env bash
# Product views and the command bridge, the program (banco_vistas) beside bare WebKitGTK views
# (vistas_desnudas), on one private display and session bus:
#   bash bench/medir-vistas.sh [openings, default 15] [seconds of load, default 60]
#     [open/close cycles, default 100]
# Builds both as scripts/ejecutar.sh builds the program (RelWithDebInfo, in build-banco/).
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
compilacion="$raiz/build-banco"

if [[ "${1:-}" != --en-pantalla ]]; then
  bash "$raiz/scripts/instalar-dependencias.sh" --pruebas
  cmake -S "$raiz" -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUENLORA_PRUEBAS=OFF >/dev/null
  cmake --build "$compilacion" --target banco_vistas vistas_desnudas >/dev/null
  exec "$raiz/tests/con-pantalla.sh" bash "${BASH_SOURCE[0]}" --en-pantalla "$@"
fi
shift
aperturas=${1:-15}
segundos=${2:-60}
ciclos=${3:-100}
programa="$compilacion/bench/banco_vistas"
desnudas="$compilacion/bench/vistas_desnudas"
salida=$(mktemp -d)
trap 'rm -rf "$salida"' EXIT

# medir <name> <executable> <mode> <arguments>...: its "name value" lines in $salida/<name>.
medir() {
  local nombre=$1
  shift
  "$@" >"$salida/$nombre" 2>"$salida/$nombre.errores" || {
    echo "falló: $*" >&2
    tail -20 "$salida/$nombre.errores" >&2
    exit 1
  }
}
valor() { awk -v c="$2" '$1 == c { print $2 }' "$salida/$1"; }
# fila <label> <program> <floor> <target>: the ratio of the two beside the target.
fila() {
  awk -v e="$1" -v a="$2" -v b="$3" -v o="$4" \
    'BEGIN { printf "%-44s %10.3f %10.3f %7.2f %7s\n", e, a, b, a / b, o }'
}

echo "== product views: the program beside bare WebKitGTK views ($aperturas openings each)"
medir apertura-a "$programa" apertura "$aperturas"
medir apertura-b "$desnudas" apertura "$aperturas"
printf '%-44s %10s %10s %7s %7s\n' "" program bare ratio target
fila "abrir_producto -> view ready, median (ms)" "$(valor apertura-a apertura_mediana_ms)" \
  "$(valor apertura-b apertura_mediana_ms)" 1.10
fila "abrir_producto -> view ready, 90th pct (ms)" "$(valor apertura-a apertura_p90_ms)" \
  "$(valor apertura-b apertura_p90_ms)" ""
fila "memory, all processes, no product view (MiB)" "$(valor apertura-a memoria_sin_vistas_mib)" \
  "$(valor apertura-b memoria_sin_vistas_mib)" ""
fila "memory, all processes, four views (MiB)" "$(valor apertura-a memoria_cuatro_vistas_mib)" \
  "$(valor apertura-b memoria_cuatro_vistas_mib)" 1.10
fila "memory added by the four views (MiB)" "$(valor apertura-a memoria_de_las_cuatro_mib)" \
  "$(valor apertura-b memoria_de_las_cuatro_mib)" ""

echo
echo "== bridge: a synchronous command's round trip, page -> grants -> dispatcher -> page"
medir puente-a "$programa" puente 5000
medir puente-b "$desnudas" puente 5000
printf '%-44s %10s %10s %7s %7s\n' "" program bare "ratio" "target"
for c in mediana p99; do
  a=$(valor puente-a "puente_${c}_ms")
  awk -v e="round trip, $c of 5000 (ms)" -v a="$a" -v b="$(valor puente-b "puente_${c}_ms")" \
    -v c="$c" 'BEGIN { printf "%-44s %10.3f %10.3f %7.2f %7s\n", e, a, b, a / b,
      (c == "mediana" ? sprintf("< 0.5 (%.2f)", a / 0.5) : "") }'
done

echo
echo "== bridge under load: 1000 calls a second for $segundos s from the page"
medir carga-a "$programa" carga "$segundos" 1000
medir carga-b "$desnudas" carga "$segundos" 1000
printf '%-44s %10s %10s\n' "" program bare
for c in enviadas segundos una ninguna varias rechazadas mediana p99; do
  printf '%-44s %10s %10s\n' "$c" "$(valor carga-a "carga_$c")" "$(valor carga-b "carga_$c")"
done

echo
echo "== $ciclos open/close cycles of a product view: memory of all processes (MiB)"
medir ciclos-a "$programa" ciclos "$ciclos"
medir ciclos-b "$desnudas" ciclos "$ciclos"
printf '%-44s %10s %10s\n' "" program bare
for i in 1 10 $((ciclos / 2)) "$ciclos"; do
  printf '%-44s %10s %10s\n' "after cycle $i" "$(valor ciclos-a "memoria_tras_ciclo_${i}_mib")" \
    "$(valor ciclos-b "memoria_tras_ciclo_${i}_mib")"
done
for lado in a b; do
  awk -v l="$lado" -v p="$(valor "ciclos-$lado" memoria_tras_ciclo_1_mib)" \
    -v u="$(valor "ciclos-$lado" "memoria_tras_ciclo_${ciclos}_mib")" \
    'BEGIN { printf "last / first, %-30s %10.3f (target < 1.05)\n", (l == "a" ? "program" : "bare"), u / p }'
done
