# Step 2: the CRM opens from the home panel with a click; its view covers exactly its zone,
# follows a window resize, hides under the command palette (Ctrl+K) and comes back on Escape.
# Then the invoicing till page, opened from the home panel, prints the order of
# tests/datos/caja/pedido.json on the queue, whose socket receives exactly the expected ESC/POS
# bytes, and opens the drawer.

crm=$(sed -n 's/^\(crm\.[^ ]*\)$/\1/p' < <("$EXTREMO_DOBLE" --hosts))
facturacion=$(sed -n 's/^\(facturacion\.[^ ]*\)$/\1/p' < <("$EXTREMO_DOBLE" --hosts))

clic_en "button.min-h-36" "CRM"
esperar "la página del CRM con su sesión abierta" \
  "pagina_en $crm 'return document.querySelector(\"#producto\")?.dataset.sesion === \"abierta\"'"
esperar "la vista del CRM sobre su zona" "sobre_su_zona $crm crm"
captura crm

ventana=$(ventana_principal)
read -r ancho alto < <(ventanas | jq -r '[.[] | select(.titulo == "Quenlora")][0] | "\(.ancho) \(.alto)"')
xdotool windowsize "$ventana" $((ancho - 260)) $((alto - 140))
esperar "la ventana más pequeña" "ventanas | jq '[.[] | select(.titulo == \"Quenlora\")][0].ancho == $((ancho - 260))'"
esperar "la vista del CRM sobre su zona tras cambiar el tamaño" "sobre_su_zona $crm crm"
captura crm-ventana-menor

teclas ctrl+k
esperar_en_pagina "la paleta de órdenes" \
  'const e = document.querySelector("input[role=combobox]"); return !!e && opaco(e);'
esperar "la vista del CRM oculta bajo la paleta" "vista_de $crm | jq '.visible == false'"
captura paleta

teclas Escape
esperar_en_pagina "la paleta cerrada" 'return !document.querySelector("input[role=combobox]")'
esperar "la vista del CRM de vuelta sobre su zona" "sobre_su_zona $crm crm"
captura crm-de-vuelta

xdotool windowsize "$ventana" "$ancho" "$alto"
clic_en "button, a" "Inicio"
esperar "la vista del CRM oculta en el panel de inicio" "vista_de $crm | jq '.visible == false'"
clic_en "button" "Abre la caja"
esperar "la caja de Facturación" \
  "pagina_en $facturacion 'return location.pathname === \"/tpv\" && typeof window.__QUENLORA__?.core?.invoke === \"function\"'" 30
# The till bridge has exactly the shape till pages call: a frozen object whose one member
# `core` is a frozen object holding only `invoke`; nothing answers `invoke` on the global.
forma=$(pagina_en "$facturacion" 'const q = window.__QUENLORA__;
  return [Reflect.ownKeys(q).map(String), Reflect.ownKeys(q.core).map(String), typeof q.invoke,
          Object.isFrozen(q) && Object.isFrozen(q.core) && Object.isFrozen(q.core.invoke)];')
[ "$(jq -c . <<<"$forma")" = '[["core"],["invoke"],"undefined",true]' ] ||
  fallar "el puente de la caja no tiene la forma core.invoke: $forma"
esperar "la vista de la caja sobre su zona" "sobre_su_zona $facturacion facturacion"
captura caja

clic_en_producto "$facturacion" "#cobrar"
esperar "el ticket impreso y el cajón abierto" \
  "pagina_en $facturacion 'return document.title' | jq 'startswith(\"Caja: \")'"
titulo=$(pagina_en "$facturacion" 'return document.title')
[ "$titulo" = '"Caja: impreso"' ] || fallar "la caja respondió $titulo"
esperar "dos trabajos en la impresora" "[ -f $EXTREMO_RECIBOS/trabajo-2.bin ] && echo true"
"$EXTREMO_DOBLE" --bytes "$EXTREMO_RAIZ/tests/datos/caja/pedido_42.esc" >"$SALIDA/ticket-esperado.bin"
cp "$EXTREMO_RECIBOS/trabajo-1.bin" "$SALIDA/ticket-recibido.bin"
cmp "$SALIDA/ticket-esperado.bin" "$SALIDA/ticket-recibido.bin" ||
  fallar "la cola no recibió el ticket byte a byte (ticket-esperado.bin, ticket-recibido.bin)"
[ "$(od -An -tx1 "$EXTREMO_RECIBOS/trabajo-2.bin" | tr -d ' \n')" = "1b700019fa" ] ||
  fallar "el cajón no recibió su pulso: $(od -An -tx1 "$EXTREMO_RECIBOS/trabajo-2.bin")"
captura caja-impresa
