# Step 2b: the calculator opened from the command palette (Ctrl+K, "calculadora", Enter) has the
# keyboard in its page at once: keys typed with no click reach it and 2+3*4= gives 14. Hidden,
# and opened again the same way from the main window, it has the keyboard again.

# Opens the calculator as a person does from the palette of the main window.
abrir_calculadora() {
  teclas ctrl+k
  esperar_en_pagina "la paleta de órdenes" \
    'const e = document.querySelector("input[role=combobox]"); return !!e && opaco(e);'
  xdotool type --delay 40 calculadora
  esperar_en_pagina "la calculadora elegida en la paleta" \
    'return con_texto("[role=option][aria-selected=true]", "calculadora").length === 1'
  xdotool key --clearmodifiers Return
  esperar "la ventana de la calculadora" \
    "ventanas | jq '[.[] | select(.titulo == \"Calculadora\") | .vistas[] | select(.host == \"calculadora\")] | length == 1'"
  esperar "las teclas de la calculadora" \
    "pagina_en calculadora 'return !!document.querySelector(\"[data-valor]\")'"
}

pantalla_de_la_calculadora() {
  pagina_en calculadora 'return document.querySelector("[data-valor]").textContent'
}

# From the home panel, where the keys go to the interface (a product's page keeps its own).
clic_en "button, a" "Inicio"
esperar_panel_de_inicio
abrir_calculadora
# No click and no focus request of the walk's own: the keys go where the program put them.
xdotool key --clearmodifiers 2 plus 3 asterisk 4 equal
esperar "14 en la calculadora" "[ \"\$(pantalla_de_la_calculadora)\" = '\"14\"' ] && echo true"
captura calculadora

# Hidden from its own page (as its close button does), then opened again from the main window.
pagina_en calculadora 'return window.__QUENLORA__.ocultarVentana().then(() => true)' >/dev/null
esperar "la calculadora oculta" \
  "ventanas | jq '[.[] | select(.titulo == \"Calculadora\")] | length == 0'"
abrir_calculadora
xdotool key --clearmodifiers Escape 7 asterisk 6 equal
esperar "42 en la calculadora mostrada de nuevo" \
  "[ \"\$(pantalla_de_la_calculadora)\" = '\"42\"' ] && echo true" 10
captura calculadora-de-nuevo

# Out of the way of the clicks of the steps that follow.
pagina_en calculadora 'return window.__QUENLORA__.ocultarVentana().then(() => true)' >/dev/null
esperar "la calculadora oculta al final" \
  "ventanas | jq '[.[] | select(.titulo == \"Calculadora\")] | length == 0'"
