#!/usr/bin/env bash
# The interface's committed command types match, byte for byte, what the tool writes from the
# native command table, so the page's calls cannot drift from the rows.
#
#   tipos_de_ordenes_test.sh <tipos_de_ordenes executable> <committed .ts file>
set -euo pipefail
herramienta=$1
guardado=$2
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT

"$herramienta" "$actual"
if ! cmp -s "$guardado" "$actual"; then
  diff -u "$guardado" "$actual" || true
  echo "$guardado no coincide con la tabla de comandos nativa." >&2
  echo "Vuelve a escribirlo con: cmake --build <carpeta de compilación> --target escribir_tipos_de_ordenes" >&2
  exit 1
fi
