#!/usr/bin/env bash
# On the private display and session bus (tests/con-pantalla.sh) with the print server
# (tests/linux/con_cups.sh): a Secret Service, the receipt queue, the browser stand-in as the
# desktop's https handler; then every step of pasos.lista, in order, against one program run
# after another. A failing step names itself and leaves a screenshot.
set -uo pipefail
aqui=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=comun.sh
source "$aqui/comun.sh"

# A login keyring created and unlocked without a prompt, as tests/linux/con_llavero.sh does.
printf %s "clave-de-prueba" |
  gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
for _ in $(seq 1200); do
  llavero=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
              org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets \
              2>/dev/null | awk '/uint32/ { print $2 }')
  [ -n "$llavero" ] && break
  sleep 0.05
done
[ -n "${llavero:-}" ] || { echo "el servicio de secretos no arrancó" >&2; exit 1; }
terminar_recorrido() {
  parar_programa
  kill "$llavero" 2>/dev/null
}
trap terminar_recorrido EXIT

lpadmin -h "$CUPS_SERVER" -p Recibos -v socket://127.0.0.1:9100 -E 2>/dev/null ||
  { echo "no se pudo crear la cola Recibos" >&2; exit 1; }

mkdir -p "$HOME/.local/share/applications" "$HOME/.config"
cat >"$HOME/.local/share/applications/navegador-extremo.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Navegador de prueba
Exec=bash $aqui/navegador.sh %u
MimeType=x-scheme-handler/https;x-scheme-handler/http;
NoDisplay=true
DESKTOP
cat >"$HOME/.config/mimeapps.list" <<MIME
[Default Applications]
x-scheme-handler/https=navegador-extremo.desktop
x-scheme-handler/http=navegador-extremo.desktop
MIME

while read -r paso <&3; do
  case "$paso" in ''|'#'*) continue ;; esac
  # EXTREMO_PASOS="01-entrar.sh 02-crm-y-caja.sh" walks only those (while writing a step).
  if [ -n "${EXTREMO_PASOS:-}" ] && [[ " $EXTREMO_PASOS " != *" $paso "* ]]; then continue; fi
  PASO=${paso%.sh}
  inicio_paso=$(date +%s)
  # shellcheck disable=SC1090
  source "$aqui/pasos/$paso"
  echo "paso $PASO: bien ($(( $(date +%s) - inicio_paso )) s)"
done 3<"$aqui/pasos.lista"
