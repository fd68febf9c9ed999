#!/usr/bin/env bash
# Runs one command in interfaz/ with the project's Node first on PATH and the locked packages
# installed, e.g. `bash scripts/en-la-interfaz.sh npx vitest run src/puente.test.ts`.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ $# -eq 0 ]; then
  echo "uso: bash scripts/en-la-interfaz.sh ORDEN [ARGUMENTOS...] (en interfaz/)" >&2
  exit 2
fi
# shellcheck source=node-del-proyecto.sh
source "$raiz/scripts/node-del-proyecto.sh"
usar_node_del_proyecto
paquetes_de_la_interfaz
cd "$raiz/interfaz"
exec "$@"
