#!/usr/bin/env bash
# The interface's tools run on the project's Node whatever Node the machine has. With Debian
# 12's own Node version (18.20.4, Node's build of it, fetched once into .node/ as the project's
# own is) first on PATH, as on a plain Debian 12, and with this machine's Node as it is: the
# interface's scripts run the project's Node, the README's one-test-fast line of the interface
# passes, and scripts/construir-interfaz.sh builds.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/node-del-proyecto.sh
source "$raiz/scripts/node-del-proyecto.sh"
declare -A SHA512_ANTIGUO=(
  [x64]=474b8982b8f598453a874362ca9aab0de9e3a35c3fbe24bf40ac01e33642a2cbeefd9ed944953ee155609d5cb6b7cdaa82445537c66c0432266e4048ddccd4ad
  [arm64]=2adbbaf7892c5171512648ca5435aed3edfab99f3ff3aa74e98c7fbcf041d9aa59425fdb5211d93b8291262906aae21bf52e349a8765ed290fcb4c87822c74fd
)
antiguo=$(traer_node 18.20.4 "${SHA512_ANTIGUO[$(arquitectura_de_node)]}")

salida=$(mktemp -d)
trap 'rm -rf "$salida"' EXIT
fallar() {
  echo "FALLO: $*" >&2
  cat "$salida/registro" >&2
  exit 1
}
: >"$salida/registro"
[ "$(PATH="$antiguo/bin:$PATH" node --version)" = v18.20.4 ] ||
  fallar "el Node antiguo no quedó primero en PATH"

for cabeza in "$antiguo/bin:" ""; do
  maquina=$(PATH="$cabeza$PATH" node --version 2>/dev/null || echo ninguno)
  usado=$(PATH="$cabeza$PATH" bash "$raiz/scripts/en-la-interfaz.sh" node --version \
            2>>"$salida/registro") || fallar "en-la-interfaz.sh falló con Node $maquina en PATH"
  [ "$usado" = "v$NODE_DEL_PROYECTO" ] ||
    fallar "con Node $maquina en PATH la interfaz usó Node $usado, no $NODE_DEL_PROYECTO"
  echo "con Node $maquina en PATH, la interfaz usa Node $usado"
done

PATH="$antiguo/bin:$PATH" bash "$raiz/scripts/en-la-interfaz.sh" \
  npx vitest run src/puente.test.ts >"$salida/registro" 2>&1 ||
  fallar "la línea de una prueba rápida del README falló con Node 18.20.4 en PATH"
PATH="$antiguo/bin:$PATH" bash "$raiz/scripts/construir-interfaz.sh" "$salida/dist" \
  >"$salida/registro" 2>&1 || fallar "la interfaz no se construyó con un Node antiguo en PATH"
[ -s "$salida/dist/index.html" ] || fallar "la construcción no dejó index.html"
echo "con Node 18.20.4 en PATH, Vitest pasa y la interfaz se construye con Node $NODE_DEL_PROYECTO"
