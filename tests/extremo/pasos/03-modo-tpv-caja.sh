# Step 3, register mode in force: switched on in the settings, a restart starts in kiosk full
# screen on the invoicing till page (the window as large as the screen, no top bar, no command
# palette, the till page's own way out of full screen refused); the till page's menu leaves
# register mode only through a verification (a cancelled one keeps the kiosk, an approved one
# switches register mode off), and the ordinary window comes back.
#
# Full screen is a request to the window manager, which bare Xvfb lacks: a small one (evilwm)
# runs for this step only, and the window goes back to the bare screen at its end.

# shellcheck source=../mas_ayudas.sh
source "$aqui/mas_ayudas.sh"

facturacion=$(sed -n 's/^\(facturacion\.[^ ]*\)$/\1/p' < <("$EXTREMO_DOBLE" --hosts))
read -r ancho_pantalla alto_pantalla < <(xdpyinfo | awk '/dimensions:/ { sub("x", " ", $2); print $2 }')

# The main window as X sees it: "x y ancho alto fullscreen|normal".
geometria_x() {
  local v
  v=$(ventana_principal)
  [ -n "$v" ] || { echo "sin ventana"; return; }
  local x y ancho alto estado
  eval "$(xdotool getwindowgeometry --shell "$v" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/G_\1=/p')"
  x=$G_X y=$G_Y ancho=$G_WIDTH alto=$G_HEIGHT
  if xprop -id "$v" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; then estado=fullscreen
  else estado=normal; fi
  echo "$x $y $ancho $alto $estado"
}

evilwm -fn fixed -snap 0 2>>"$SALIDA/gestor-de-ventanas.log" &
pid_gestor=$!
esperar "el gestor de ventanas" \
  "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && echo true"

arrancar_verificacion
clic_en "header button[aria-haspopup=menu]"
clic_en "[role=menuitem]" "Ajustes"
clic_en "[role=switch]"
esperar_en_pagina "el modo TPV activado en los ajustes" \
  'return document.querySelector("[role=switch]")?.getAttribute("aria-checked") === "true"'
esperar "el modo TPV guardado" "modo_tpv_guardado"
clic_en "[role=dialog] header button"
esperar_en_pagina "los ajustes cerrados" 'return !document.querySelector("[role=dialog]")'

# The next start is in register mode: kiosk full screen over the till page.
parar_programa
arrancar_programa
esperar "la caja de Facturación en el modo TPV" \
  "pagina_en $facturacion 'return location.pathname === \"/tpv\" && document.getElementById(\"menu-caja\")?.dataset.modoTpv === \"true\"'" 60
esperar "la ventana a pantalla completa" \
  "[ \"\$(geometria_x)\" = '0 0 $ancho_pantalla $alto_pantalla fullscreen' ] && echo true"
esperar "la caja sobre toda la ventana" \
  "vista_de $facturacion | jq '.visible and .x == 0 and .y == 0 and .ancho == $ancho_pantalla and .alto == $alto_pantalla'"
esperar "la vista de la caja sobre su zona" "sobre_su_zona $facturacion facturacion"
[ "$(pagina 'return !document.querySelector("header") && !document.querySelector("[data-producto]:not([data-producto=facturacion])")')" = true ] ||
  fallar "el modo TPV muestra la barra superior"
captura quiosco

# What the person cannot do there: open the command palette, or leave full screen from the till.
teclas ctrl+k
sleep 1
[ "$(pagina 'return !document.querySelector("input[role=combobox]")')" = true ] ||
  fallar "la paleta de órdenes se abrió en el modo TPV"
clic_en_producto "$facturacion" "#salir-pantalla"
esperar "la negativa a salir de la pantalla completa" \
  "pagina_en $facturacion 'return document.getElementById(\"salida\").textContent' |
     jq '. == \"salir_quiosco: El modo TPV está activo: sal desde el menú de la caja\"'"
[ "$(geometria_x)" = "0 0 $ancho_pantalla $alto_pantalla fullscreen" ] ||
  fallar "la caja salió de la pantalla completa sin verificación: $(geometria_x)"

# Leaving register mode from the till's menu: a cancelled verification keeps everything.
echo cancelar >"$RESPUESTA_VERIFICACION"
cancelaciones=$(comprobaciones 'interactiva cancelada')
clic_en_producto "$facturacion" "#salir-modo-tpv"
esperar "la salida cancelada" \
  "pagina_en $facturacion 'return document.getElementById(\"salida\").textContent' |
     jq 'startswith(\"salir_modo_tpv: \") and contains(\"cancelado\")'"
[ "$(comprobaciones 'interactiva cancelada')" = $((cancelaciones + 1)) ] ||
  fallar "salir del modo TPV no pidió verificación"
[ "$(geometria_x)" = "0 0 $ancho_pantalla $alto_pantalla fullscreen" ] ||
  fallar "una verificación cancelada sacó la ventana de la pantalla completa: $(geometria_x)"
[ "$(modo_tpv_guardado)" = true ] || fallar "una verificación cancelada desactivó el modo TPV"
captura salida-cancelada

# Approved: register mode is off, the ordinary window and the home panel are back.
echo aprobar >"$RESPUESTA_VERIFICACION"
autorizadas=$(comprobaciones 'interactiva autorizada')
clic_en_producto "$facturacion" "#salir-modo-tpv"
esperar "el modo TPV desactivado" "[ \"\$(modo_tpv_guardado)\" = false ] && echo true"
[ "$(comprobaciones 'interactiva autorizada')" = $((autorizadas + 1)) ] ||
  fallar "no se aprobó la verificación"
esperar "la ventana fuera de la pantalla completa" \
  "geometria_x | awk '{ print (\$5 == \"normal\" && \$3 < $ancho_pantalla && \$4 < $alto_pantalla) ? \"true\" : \$0 }'"
esperar_panel_de_inicio
esperar_en_pagina "la barra superior de vuelta" \
  'return !!document.querySelector("header button[aria-haspopup=menu]")'
esperar "la caja oculta en el panel de inicio" "vista_de $facturacion | jq '.visible == false'"
captura normal
echo cancelar >"$RESPUESTA_VERIFICACION"

# The rest of the walk runs on the bare screen again, in the same window.
kill "$pid_gestor" 2>/dev/null
wait "$pid_gestor" 2>/dev/null
esperar "la ventana sin gestor de ventanas" \
  "[ -n \"\$(ventana_principal)\" ] && ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && echo true"
unset DBUS_SYSTEM_BUS_ADDRESS
