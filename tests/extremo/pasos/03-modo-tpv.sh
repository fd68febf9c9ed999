# Step 3: register mode switched on and off from the settings, with verification. The
# verification double stands in for polkit (verificacion/autoridad_extremo.cpp says why):
# switching on asks nothing; switching off a register mode in force asks, a cancelled prompt
# keeps it on and an approved one switches it off.

# shellcheck source=../mas_ayudas.sh
source "$aqui/mas_ayudas.sh"

arrancar_verificacion
# The program finds the verification at its next start (signed in from the stored token).
parar_programa
arrancar_programa
esperar_en_pagina "el panel de inicio" 'return con_texto("button.min-h-36", "Facturación").some(opaco)'

clic_en "header button[aria-haspopup=menu]"
clic_en "[role=menuitem]" "Ajustes"
interruptor='return document.querySelector("[role=switch]")?.getAttribute("aria-checked")'
clic_en "[role=switch]"
esperar_en_pagina "el modo TPV activado en los ajustes" "$interruptor === 'true'"
esperar "el modo TPV guardado" "modo_tpv_guardado"
[ "$(comprobaciones 'interactiva .*')" = 0 ] || fallar "activar el modo TPV pidió verificación"
captura activado

# Switching off: the person cancels the prompt, and register mode stays on.
clic_en "[role=switch]"
esperar "la verificación pedida" "[ \"\$(comprobaciones 'interactiva cancelada')\" = 1 ] && echo true"
esperar_en_pagina "el aviso de que no se desactivó" 'return !!document.querySelector("[role=dialog] [role=alert]")'
[ "$(pagina "$interruptor")" = '"true"' ] || fallar "una verificación cancelada desactivó el interruptor"
[ "$(modo_tpv_guardado)" = true ] || fallar "una verificación cancelada desactivó el modo TPV"
captura cancelado

# Approved: register mode is switched off.
echo aprobar >"$RESPUESTA_VERIFICACION"
clic_en "[role=switch]"
esperar_en_pagina "el modo TPV desactivado en los ajustes" "$interruptor === 'false'"
[ "$(comprobaciones 'interactiva autorizada')" = 1 ] || fallar "no se aprobó la verificación"
esperar "el modo TPV desactivado" "[ \"\$(modo_tpv_guardado)\" = false ] && echo true"
captura desactivado
echo cancelar >"$RESPUESTA_VERIFICACION"
clic_en "[role=dialog] header button"
esperar_en_pagina "los ajustes cerrados" 'return !document.querySelector("[role=dialog]")'
# Later starts find no verification again, as the steps after this one expect.
unset DBUS_SYSTEM_BUS_ADDRESS
