#!/usr/bin/env bash
# Sets up the machine, builds the sanitizer configuration (AddressSanitizer +
# UndefinedBehaviorSanitizer) and runs the whole test suite. Ends with CTest's summary.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$raiz/scripts/instalar-dependencias.sh" --pruebas

# The embedded interface first: its unit tests (Vitest) and browser tests (Chromium).
bash "$raiz/scripts/probar-interfaz.sh"

compilacion="$raiz/build-pruebas"
# This test build alone trusts the suite's test signing key, so that the end-to-end walk can
# install an update its double signs; a build for people keeps the empty default (no key).
clave_de_prueba=$(base64 -w0 "$raiz/tests/datos/actualizaciones/clave-de-prueba.pub")
cmake -S "$raiz" -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENLORA_SANITIZAR=ON \
  -DQUENLORA_CLAVE_ACTUALIZACIONES="$clave_de_prueba" >/dev/null
cmake --build "$compilacion"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$compilacion"
ctest --output-on-failure -j "$(nproc)"
