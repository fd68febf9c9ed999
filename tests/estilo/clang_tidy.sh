#!/usr/bin/env bash
# Runs the checks of .clang-tidy over the program's sources, with the compile commands of a
# build folder. A source that passed is checked again only when it, a header of the project it
# includes, its compile command or the checks themselves change, so after the first run only
# what changed is read (clang-tidy takes seconds a source).
# Usage: clang_tidy.sh BUILD_FOLDER [SOURCE...]   (no sources: every source under src/)
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
compilacion=$(cd "$1" && pwd)
shift
tidy=${CLANG_TIDY:-clang-tidy-19}
vistos="$compilacion/clang-tidy-vistos"
mkdir -p "$vistos"

if [ $# -gt 0 ]; then
  fuentes=()
  for f in "$@"; do fuentes+=("$(realpath "$f")"); done
else
  mapfile -t fuentes < <(jq -r --arg src "$raiz/src/" \
    '.[] | select(.file | startswith($src)) | .file' "$compilacion/compile_commands.json" | sort -u)
fi

# The fingerprint of one source: the checks, its compile command, and every file of the project
# it reads (the dependencies the last build recorded, inside the project or the build folder;
# the system's headers are left out; a source not built yet counts alone). Ninja names a file
# relative to the build folder or, as the compiler found it, by its absolute path.
huella() {
  local fuente=$1 orden objeto
  orden=$(jq -r --arg f "$fuente" '.[] | select(.file == $f) | .command' \
    "$compilacion/compile_commands.json" | head -n1)
  objeto=$(sed -E 's/.* -o ([^ ]+) .*/\1/' <<<"$orden")
  {
    cat "$raiz/.clang-tidy"
    printf '%s\n' "$orden"
    cat "$fuente"
    (cd "$compilacion" && ninja -t deps "$objeto" 2>/dev/null | sed -n 's/^    //p' |
      awk -v raiz="$raiz/" -v compilacion="$compilacion/" '{
        ruta = substr($0, 1, 1) == "/" ? $0 : compilacion $0
        if (index(ruta, raiz) == 1 || index(ruta, compilacion) == 1) print ruta
      }' | xargs -r -d '\n' cat)
  } | sha256sum | cut -c1-64
}

pendientes=()
for f in "${fuentes[@]}"; do
  h=$(huella "$f")
  [ -e "$vistos/$h" ] || pendientes+=("$f $h")
done
echo "clang-tidy: ${#pendientes[@]} de ${#fuentes[@]} fuentes por revisar"
[ ${#pendientes[@]} -eq 0 ] && exit 0

export tidy compilacion vistos
revisar() {
  local fuente=${1% *} h=${1##* }
  if "$tidy" --quiet -p "$compilacion" "$fuente" 2>/dev/null; then
    touch "$vistos/$h"
  else
    return 1
  fi
}
export -f revisar
printf '%s\n' "${pendientes[@]}" | xargs -P "$(nproc)" -I{} bash -c 'revisar "$1"' _ {}
