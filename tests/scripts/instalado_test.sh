#!/usr/bin/env bash
# An installed program: `cmake --install` of a build folder into a staging folder (DESTDIR)
# holds the executable, the desktop entry that registers "quenlora:" links, the icon it names
# and the polkit action of the user verification; the installed executable then starts and
# ends as a person uses it (ventana_y_salida.sh).
#   instalado_test.sh COMPILACION MODULO ESCRITORIO
set -euo pipefail
compilacion=$1 modulo=$2 escritorio=$3
aqui=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
raiz=$(cd "$aqui/../.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "esta prueba necesita root (espacio de nombres de red propio): omitida"
  exit 77
fi

escenario=$(mktemp -d "${TMPDIR:-/tmp}/quenlora-instalado-XXXXXX")
trap 'rm -rf "$escenario"' EXIT
DESTDIR=$escenario cmake --install "$compilacion" --prefix /usr >/dev/null

fallos=0
falta() {
  echo "FALLO: la instalación no tiene $*" >&2
  fallos=$((fallos + 1))
}
programa="$escenario/usr/bin/quenlora"
entrada="$escenario/usr/share/applications/com.quenlora.website.desktop"
icono="$escenario/usr/share/icons/hicolor/512x512/apps/com.quenlora.website.png"
accion="$escenario/usr/share/polkit-1/actions/com.quenlora.website.policy"
[ -x "$programa" ] || falta "el programa ($programa)"
grep -qx 'Exec=quenlora %u' "$entrada" 2>/dev/null ||
  falta "una entrada de escritorio que abra el programa con el enlace ($entrada)"
grep -qE '^MimeType=(.*;)?x-scheme-handler/quenlora;' "$entrada" 2>/dev/null ||
  falta "una entrada de escritorio que registre x-scheme-handler/quenlora ($entrada)"
grep -qx 'Icon=com.quenlora.website' "$entrada" 2>/dev/null ||
  falta "el icono com.quenlora.website en la entrada de escritorio"
[ "$(head -c 8 "$icono" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  falta "el icono en PNG ($icono)"
grep -q '<action id="com.quenlora.website.verificar">' "$accion" 2>/dev/null ||
  falta "la acción de polkit com.quenlora.website.verificar ($accion)"
[ "$fallos" -eq 0 ] || exit 1
echo "instalados: programa, entrada de escritorio, icono y acción de polkit"

bash "$aqui/ventana_y_salida.sh" "$modulo" "$escritorio" "$programa" \
  "$raiz/salida-pruebas/scripts/instalado" "$programa"
