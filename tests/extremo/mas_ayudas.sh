# Helpers of steps 3 and 4, sourced on top of comun.sh.

# A click, as a person makes it, on the centre of the first element matching the CSS selector
# $2 in the web view showing host $1 (a product page). Unlike clic_en_producto, the page's CSS
# pixels are scaled by the view's own zoom (the product zoom, 90 % here, does not change
# devicePixelRatio): its width on the screen over the page's own width.
clic_en_vista() {
  local host=$1 selector=$2 punto vista
  esperar "$selector a la vista en $host" \
    "pagina_en $host $(printf %q "const e = document.querySelector($(jq -n --arg s "$selector" '$s')); return !!e && opaco(e);")"
  vista=$(vista_de "$host")
  punto=$(pagina_en "$host" "const e = document.querySelector($(jq -n --arg s "$selector" '$s'));
    const c = e.getBoundingClientRect(), f = $(jq '.ancho' <<<"$vista") / window.innerWidth;
    return [Math.round((c.left + c.width / 2) * f), Math.round((c.top + c.height / 2) * f)];")
  [ -n "$punto" ] && [ "$punto" != "null" ] || fallar "no hay elemento $selector en $host"
  clic_en_pantalla $(( $(jq '.pantalla_x' <<<"$vista") + $(jq '.[0]' <<<"$punto") )) \
                   $(( $(jq '.pantalla_y' <<<"$vista") + $(jq '.[1]' <<<"$punto") ))
}

# The verification double (verificacion/autoridad_extremo.cpp) on a private system bus, which
# the program started after this finds through DBUS_SYSTEM_BUS_ADDRESS. "aprobar" or "cancelar"
# in $RESPUESTA_VERIFICACION decides the next prompt; $SALIDA/verificacion.log lists the checks.
arrancar_verificacion() {
  # Already running: the next start finds it again.
  if [ -n "${pid_autoridad:-}" ]; then
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/sistema/system_bus_socket"
    return 0
  fi
  local carpeta="$XDG_RUNTIME_DIR/sistema"
  mkdir -p "$carpeta"
  cat >"$carpeta/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:path=$carpeta/system_bus_socket</listen>
<auth>EXTERNAL</auth><policy context="default"><allow user="*"/><allow own="*"/>
<allow send_type="method_call"/><allow send_type="signal"/><allow send_type="method_return"/>
<allow send_type="error"/><allow receive_type="method_call"/><allow receive_type="signal"/>
<allow receive_type="method_return"/><allow receive_type="error"/></policy></busconfig>
CONF
  dbus-daemon --config-file="$carpeta/bus.conf" --fork --print-pid=3 3>"$carpeta/bus.pid" ||
    fallar "no arrancó el bus del sistema privado"
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$carpeta/system_bus_socket"
  RESPUESTA_VERIFICACION="$carpeta/respuesta"
  echo cancelar >"$RESPUESTA_VERIFICACION"
  "$(dirname "$EXTREMO_DOBLE")/autoridad_extremo" com.quenlora.website.verificar \
    "$RESPUESTA_VERIFICACION" "$SALIDA/verificacion.log" 2>>"$SALIDA/verificacion.log" &
  pid_autoridad=$!
  pid_bus_sistema=$(cat "$carpeta/bus.pid")
  # Ended with the walk, after the program.
  trap 'terminar_recorrido; kill "$pid_autoridad" "$pid_bus_sistema" 2>/dev/null' EXIT
  esperar "la autoridad de verificación" "grep -qx lista '$SALIDA/verificacion.log' && echo true"
}

# How many checks of the log read $1 ("interactiva autorizada", …).
comprobaciones() { grep -c " $1\$" "$SALIDA/verificacion.log"; }

# The till settings file's register-mode switch ("true", "false", or "null" with no file).
modo_tpv_guardado() {
  jq -c '.modo_tpv' "$HOME/.config/com.quenlora.website/caja.json" 2>/dev/null ||
    echo null
}
