#!/usr/bin/env bash
# Builds the embedded interface, checks its formatting (Prettier; `npm run formato` in
# interfaz/ rewrites it) and runs its unit tests (Vitest), the build checks (its configuration
# loads without a warning; its still first screens, built again on another time zone and
# language, are the same) and its browser tests (Debian's Chromium against dist/, served with
# the program's content-security policy), all on the project's Node (scripts/node-del-proyecto.sh).
# Screenshots go to salida-pruebas/interfaz/.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=node-del-proyecto.sh
source "$raiz/scripts/node-del-proyecto.sh"
usar_node_del_proyecto
echo "Pruebas de la interfaz con Node $(node --version) ($(command -v node))"
bash "$raiz/scripts/construir-interfaz.sh"
cd "$raiz/interfaz"
npm run --silent formato:comprobar
npm test --silent
npm run --silent test:construccion
npm run --silent test:navegador
