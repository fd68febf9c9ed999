#!/usr/bin/env bash
# The end-to-end suite: the real executable on a private X server, as a person uses it, against
# the web-panel double. Usage: correr.sh COMPILACION DOBLE MODULO (CTest passes its build folder,
# whose program the suite starts, and the built double and module).
# Needs root: the suite makes a private mount and network namespace, where the suite's host
# names lead to 127.0.0.1, the double serves on port 443 and its test authority is trusted;
# nothing of the machine changes. Screenshots and logs go to salida-pruebas/extremo/.
set -euo pipefail
if [ "$#" -ne 3 ]; then
  echo "uso: $0 COMPILACION DOBLE MODULO" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "la prueba de extremo a extremo necesita root (espacio de nombres propio, puerto 443): omitida"
  exit 77
fi
for herramienta in unshare ip xdotool import curl jq update-ca-certificates lpadmin \
                   gnome-keyring-daemon Xvfb evilwm xprop xdpyinfo; do
  if ! command -v "$herramienta" >/dev/null; then
    echo "falta $herramienta (bash scripts/instalar-dependencias.sh --pruebas)" >&2
    exit 1
  fi
done
aqui=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
raiz=$(cd "$aqui/../.." && pwd)
# shellcheck source=../../scripts/programa.sh
source "$raiz/scripts/programa.sh"
programa=$(programa_de "$1")
salida="$raiz/salida-pruebas/extremo"
rm -rf "$salida"
mkdir -p "$salida"
export EXTREMO_SALIDA="$salida"
inicio=$(date +%s)
set +e
unshare --mount --net --propagation private bash "$aqui/dentro.sh" "$programa" "$2" "$3"
codigo=$?
set -e
echo "recorrido de extremo a extremo: $(( $(date +%s) - inicio )) s, código $codigo"
exit "$codigo"
