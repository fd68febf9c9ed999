#!/usr/bin/env bash
# Builds the embedded interface and runs its unit tests (Vitest) and its browser tests
# (Debian's Chromium against dist/, served with the program's content-security policy).
# Screenshots go to salida-pruebas/interfaz/.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$raiz/interfaz"

# Install the locked packages only when they are missing or the lock file changed.
instalado=node_modules/.quenlora-package-lock.json
if [ ! -d node_modules ] || ! cmp -s package-lock.json "$instalado"; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json "$instalado"
fi

npm run --silent build
npm test --silent
npm run --silent test:navegador
