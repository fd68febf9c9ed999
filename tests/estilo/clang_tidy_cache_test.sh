#!/usr/bin/env bash
# The style check's cache (clang_tidy.sh) checks a source again when it or a header of the
# project it includes changed, and only then (a header from outside the project does not count): in a small project of its own (one source including one
# header, built by Ninja with the header named by its absolute path, as CMake does), with a
# stand-in for clang-tidy that notes each source it is asked to check.
set -euo pipefail
aqui=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
proyecto=$(mktemp -d)
# A folder of headers outside the project, as the system's are.
sistema=$(mktemp -d)
trap 'rm -rf "$proyecto" "$sistema"' EXIT
mkdir -p "$proyecto/tests/estilo" "$proyecto/src" "$proyecto/build"
cp "$aqui/clang_tidy.sh" "$proyecto/tests/estilo/"
echo "Checks: 'bugprone-*'" >"$proyecto/.clang-tidy"
echo '#pragma once
inline int doble(int x) { return 2 * x; }' >"$proyecto/src/doble.hpp"
echo 'inline int triple(int x) { return 3 * x; }' >"$sistema/de_fuera.hpp"
echo '#include "doble.hpp"
#include "de_fuera.hpp"
int cuatro() { return doble(2) + triple(0); }' >"$proyecto/src/a.cpp"
orden="g++ -I$proyecto/src -I$sistema -o a.o -c $proyecto/src/a.cpp"
jq -n --arg d "$proyecto/build" --arg c "$orden" --arg f "$proyecto/src/a.cpp" \
  '[{directory: $d, command: $c, file: $f}]' >"$proyecto/build/compile_commands.json"
cat >"$proyecto/build/build.ninja" <<NINJA
rule cc
  command = g++ -MD -MF \$out.d -I$proyecto/src -I$sistema -o \$out -c \$in
  deps = gcc
  depfile = \$out.d
build a.o: cc $proyecto/src/a.cpp
NINJA
(cd "$proyecto/build" && ninja >/dev/null)

cat >"$proyecto/clang-tidy" <<'TIDY'
#!/usr/bin/env bash
echo "${@: -1}" >>"$REVISADOS"
TIDY
chmod +x "$proyecto/clang-tidy"
export CLANG_TIDY="$proyecto/clang-tidy" REVISADOS="$proyecto/revisados"

fallos=0
# paso WHAT EXPECTED: runs the check; EXPECTED is how many times a.cpp was checked by then.
paso() {
  bash "$proyecto/tests/estilo/clang_tidy.sh" "$proyecto/build" >/dev/null
  local veces
  veces=$(grep -c 'a\.cpp$' "$REVISADOS" 2>/dev/null || true)
  if [ "${veces:-0}" -ne "$2" ]; then
    echo "FALLO: $1: a.cpp revisado ${veces:-0} veces, se esperaban $2" >&2
    fallos=$((fallos + 1))
  fi
}
paso "la primera vez" 1
paso "sin cambios" 1
echo '#pragma once
inline int doble(int x) { return x + x; }' >"$proyecto/src/doble.hpp"
paso "tras cambiar la cabecera que incluye" 2
paso "sin más cambios" 2
echo 'inline int triple(int x) { return x + x + x; }' >"$sistema/de_fuera.hpp"
paso "tras cambiar una cabecera de fuera del proyecto" 2
echo '// otro comentario' >>"$proyecto/src/a.cpp"
paso "tras cambiar la fuente" 3
[ "$fallos" -eq 0 ] && echo "la caché de clang-tidy revisa una fuente cuando cambia una cabecera suya"
