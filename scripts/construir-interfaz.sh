#!/usr/bin/env bash
# Builds the embedded interface. With an argument, writes the build there instead of
# interfaz/dist (the native build keeps its copy in its own build folder).
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=node-del-proyecto.sh
source "$raiz/scripts/node-del-proyecto.sh"
usar_node_del_proyecto
paquetes_de_la_interfaz
cd "$raiz/interfaz"

if [ $# -gt 0 ]; then
  npm run --silent build -- --outDir "$1" --emptyOutDir
else
  npm run --silent build
fi
