# Step 3b: with the CRM shown, the web process of the main window's page ends (killed here; a
# crash of the engine or the graphics driver does the same). The page comes back at its home
# with no product over it: «Inicio» shows the home panel, the account menu's lock switch takes
# the click, and another product opens over its zone. The program started by step 3 finds the
# verification double, so the menu offers the lock; the double cancels, so it stays off.

crm=$(sed -n 's/^\(crm\.[^ ]*\)$/\1/p' < <("$EXTREMO_DOBLE" --hosts))
correo=$(sed -n 's/^\(correo\.[^ ]*\)$/\1/p' < <("$EXTREMO_DOBLE" --hosts))

# The web processes below the program, oldest first.
procesos_web() {
  local pid padre
  for pid in $(pgrep -f WebKitWebProcess); do
    for ((padre = pid; padre > 1; padre = $(awk '{print $4}' "/proc/$padre/stat" 2>/dev/null || echo 1))); do
      if [ "$padre" = "$pid_programa" ]; then
        echo "$(awk '{print $22}' "/proc/$pid/stat") $pid"
        break
      fi
    done
  done | sort -n | awk '{print $2}'
}

clic_en "button, a" "Inicio"
esperar_panel_de_inicio
clic_en "button.min-h-36" "CRM"
esperar "la vista del CRM sobre su zona" "sobre_su_zona $crm crm"
# The page that is about to end carries a mark that a page loaded again does not.
pagina 'window.__antes_de_la_caida = true; return true' >/dev/null

# The main window's view was the first one made and never leaves its origin, so its process is
# the oldest; the CRM's own page must live on.
interfaz=$(procesos_web | head -1)
[ -n "$interfaz" ] || fallar "no se encontró el proceso web de la ventana"
kill -9 "$interfaz"
esperar_en_pagina "la página de la ventana cargada de nuevo" \
  'return !window.__antes_de_la_caida && document.querySelector("#root")?.children.length > 0'
pagina_en "$crm" 'return true' >/dev/null || fallar "el proceso terminado era el del CRM"
esperar "la vista del CRM oculta tras cargar de nuevo la página" \
  "vista_de $crm | jq '.visible == false'"
captura recargada

clic_en "button, a" "Inicio"
esperar_panel_de_inicio
[ "$(vista_de "$crm" | jq '.visible')" = false ] || fallar "el CRM sigue sobre el panel de inicio"

clic_en 'button[aria-label="Cuenta"]'
esperar_en_pagina "el interruptor del bloqueo en el menú de cuenta" \
  'const e = document.querySelector("[role=menuitemcheckbox]"); return !!e && opaco(e);'
pagina 'window.__pulsaciones = [];
  document.addEventListener("click", (e) =>
    window.__pulsaciones.push(e.target.closest("[role]")?.getAttribute("role") ?? e.target.tagName), true);
  return true' >/dev/null
clic_en "[role=menuitemcheckbox]"
esperar_en_pagina "el clic en el interruptor del bloqueo" \
  'return window.__pulsaciones.includes("menuitemcheckbox")'
captura menu-de-cuenta
teclas Escape
esperar_en_pagina "el menú de cuenta cerrado" 'return !document.querySelector("[role=menu]")'
# The verification was cancelled, so the lock stays off for the steps that follow.
[ "$(secret-tool lookup service com.quenlora.website account bloqueo-al-abrir 2>/dev/null)" != 1 ] ||
  fallar "el bloqueo quedó activado"

esperar_panel_de_inicio
clic_en "button.min-h-36" "Correo"
esperar "la vista del correo sobre su zona" "sobre_su_zona $correo correo"
captura correo
clic_en "button, a" "Inicio"
esperar_panel_de_inicio
esperar "la vista del correo oculta en el panel de inicio" "vista_de $correo | jq '.visible == false'"
