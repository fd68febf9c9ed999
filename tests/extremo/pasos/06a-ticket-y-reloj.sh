# Step 6a: the panel stops taking the access token in memory while the refresh token stays
# valid: opening the CRM renews the session once and enters it with a new ticket, with no click.
# Then the panel's clock runs two hours behind this computer's (as when this one was moved two
# hours ahead) and the access token is refused again: Facturación's cover and the home panel say
# that the clock is wrong, the session stays, and once the clocks agree Facturación opens by
# itself. This computer's clock never moves here, so the program learns that they agree only when
# it asks the panel again, which it does once a minute at most while the clock looks as wrong.

panel=$("$EXTREMO_DOBLE" --hosts | grep '^panel\.')
crm=$(sed -n 's/^\(crm\.[^ ]*\)$/\1/p' < <("$EXTREMO_DOBLE" --hosts))
facturacion=$(sed -n 's/^\(facturacion\.[^ ]*\)$/\1/p' < <("$EXTREMO_DOBLE" --hosts))
renovaciones() { grep -c "POST https://panel[^ ]*/api/oidc/token" "$SALIDA/doble.log"; }
al_panel() { curl -sS --fail -X POST "https://$panel/extremo/$1" >/dev/null || fallar "el doble no hizo $1"; }
texto_del_reloj='La fecha u hora de este equipo no es correcta.'
abierta() {
  esperar "$1 con su sesión abierta" \
    "pagina_en $2 'return document.querySelector(\"#producto\")?.dataset.sesion === \"abierta\"'" \
    "${3:-120}"
}

antes=$(renovaciones)
al_panel revocar-accesos
clic_en "button.min-h-36" "CRM"
abierta "la página del CRM" "$crm"
[ "$(renovaciones)" -gt "$antes" ] ||
  fallar "el ticket rechazado con 401 no renovó la sesión"
esperar "la vista del CRM sobre su zona" "sobre_su_zona $crm crm"
captura ticket-401-renovado

al_panel "desfase?segundos=-7200"
al_panel revocar-accesos
clic_en "button, a" "Inicio"
clic_en "button.min-h-36" "Facturación"
esperar_en_pagina "la cubierta de Facturación que dice que el reloj está mal" \
  "return con_texto('[data-estado=reloj] p', '$texto_del_reloj').some(opaco)"
captura reloj-cubierta
clic_en "button, a" "Inicio"
esperar_en_pagina "el panel de inicio que dice que el reloj está mal, con la lista" \
  "return con_texto('main p', '$texto_del_reloj').some(opaco) && con_texto('button.min-h-36', 'CRM').some(opaco)"
captura reloj-inicio

# Back on the cover, which keeps asking by itself; the clocks agree again.
clic_en "button.min-h-36" "Facturación"
esperar_en_pagina "la cubierta de Facturación con el reloj" \
  "return con_texto('[data-estado=reloj] p', '$texto_del_reloj').some(opaco)"
al_panel "desfase?segundos=0"
abierta "Facturación, abierta sola" "$facturacion" 240
esperar "la vista de Facturación sobre su zona" "sobre_su_zona $facturacion facturacion"
captura reloj-corregido
clic_en "button, a" "Inicio"
esperar_en_pagina "el panel de inicio sin el aviso del reloj" \
  "return !con_texto('main p', '$texto_del_reloj').some(opaco)" 120
