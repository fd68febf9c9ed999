# Step 6b: the lock on open. Switched on from the account menu (a verification first), a restart
# shows the lock screen and asks for verification before any session or product: cancelled, the
# lock screen stays and the session stays refused; approved, the home panel. With no
# authentication agent, a restart keeps the lock shut and says so. The lock is then
# switched off again, as the steps after this one expect. The verification double answers (see
# step 3); the program started by step 6 already finds it.

# shellcheck source=../mas_ayudas.sh
source "$aqui/mas_ayudas.sh"
arrancar_verificacion

interruptor='return document.querySelector("[role=menuitemcheckbox]")?.getAttribute("aria-checked")'
# The lock's switch in the account menu, clicked once it shows the state $1 ("true" or "false").
# The page notes every click it gets, so that a switch that does not change says whether the
# click reached it.
cambiar_bloqueo() {
  clic_en 'button[aria-label="Cuenta"]'
  esperar_en_pagina "el interruptor del bloqueo en $1" "$interruptor === '$1'"
  pagina 'if (!window.__pulsaciones) {
      window.__pulsaciones = [];
      document.addEventListener("click", (e) => window.__pulsaciones.push({
        confiable: e.isTrusted, en: e.target.closest("[role]")?.getAttribute("role") ?? e.target.tagName,
        x: e.clientX, y: e.clientY, ms: Math.round(performance.now()) }), true);
    }
    return true;' >/dev/null
  clic_en "[role=menuitemcheckbox]"
}
# What a failure of this step saw: the clicks the page got, the switch as drawn, the checks the
# verification double answered and the program's last words.
diagnostico() {
  echo "pulsaciones recibidas por la página: $(pagina 'return window.__pulsaciones ?? null' 2>&1)"
  echo "interruptor: $(pagina 'const e = document.querySelector("[role=menuitemcheckbox]");
    return e && [e.getAttribute("aria-checked"), e.getBoundingClientRect()]' 2>&1)"
  echo "comprobaciones de la verificación (últimas):"; tail -n 5 "$SALIDA/verificacion.log"
  echo "programa (últimas líneas):"; tail -n 15 "$SALIDA/programa-$arranques.log"
}
# The stored switch, read from the Secret Service ("" when there is none).
bloqueo_guardado() {
  secret-tool lookup service com.quenlora.website account bloqueo-al-abrir 2>/dev/null
}
cerrar_menu() {
  teclas Escape
  esperar_en_pagina "el menú de cuenta cerrado" 'return !document.querySelector("[role=menu]")'
}
pantalla_de_bloqueo='return con_texto("h1", "Quenlora está bloqueada").some(opaco) &&
  con_texto("button", "Desbloquear").some(opaco)'
renovaciones() { grep -c "POST https://panel[^ ]*/api/oidc/token" "$SALIDA/doble.log"; }

# Switching on asks for the verification first.
echo aprobar >"$RESPUESTA_VERIFICACION"
aprobadas=$(comprobaciones 'interactiva autorizada')
cambiar_bloqueo false
esperar_en_pagina "el bloqueo activado en el menú" "$interruptor === 'true'"
[ "$(comprobaciones 'interactiva autorizada')" = $((aprobadas + 1)) ] ||
  fallar "activar el bloqueo no pidió verificación"
[ "$(bloqueo_guardado)" = 1 ] || fallar "el bloqueo activado no quedó guardado"
captura activado
cerrar_menu

# A restart asks at once; the person cancels: the lock screen stays, with nothing of the session.
echo cancelar >"$RESPUESTA_VERIFICACION"
canceladas=$(comprobaciones 'interactiva cancelada')
antes=$(renovaciones)
parar_programa
arrancar_programa
esperar "la verificación pedida al abrir" \
  "[ \"\$(comprobaciones 'interactiva cancelada')\" = $((canceladas + 1)) ] && echo true"
esperar_en_pagina "la pantalla de bloqueo" "$pantalla_de_bloqueo"
[ "$(pagina 'return window.__QUENLORA__.invoke("sesion_actual", {}).then(() => "abierta", (e) => e.kind)')" = '"bloqueada"' ] ||
  fallar "tras cancelar la verificación la sesión no sigue bloqueada"
[ "$(pagina 'return document.querySelectorAll("button.min-h-36, [role=alert]").length')" = 0 ] ||
  fallar "la pantalla de bloqueo muestra productos o un aviso"
[ "$(ventanas | jq '[.[].vistas[] | select(.host != "app")] | length')" = 0 ] ||
  fallar "bloqueada, hay vistas de producto"
[ "$(renovaciones)" = "$antes" ] || fallar "bloqueada, la sesión se renovó en el panel"
captura cancelado

# Approved from the lock screen's button: the session is renewed and the home panel shows.
echo aprobar >"$RESPUESTA_VERIFICACION"
aprobadas=$(comprobaciones 'interactiva autorizada')
clic_en button "Desbloquear"
esperar_panel_de_inicio
[ "$(comprobaciones 'interactiva autorizada')" = $((aprobadas + 1)) ] ||
  fallar "se desbloqueó sin verificación aprobada"
[ "$(renovaciones)" -gt "$antes" ] || fallar "al desbloquear no se renovó la sesión en el panel"
captura desbloqueado

# No authentication agent in the session (a minimal desktop, or the agent died): a restart keeps
# the lock shut, says in plain words that the verification cannot be done and offers the
# browser; once an agent is back, trying again opens it.
echo sin-agente >"$RESPUESTA_VERIFICACION"
antes=$(renovaciones)
parar_programa
arrancar_programa
esperar_en_pagina "el aviso de que no se puede verificar" \
  'return con_texto("[role=alert]", "No se puede verificar tu identidad").some(opaco) &&
    con_texto("button", "Iniciar sesión en el navegador").some(opaco)'
[ "$(pagina 'return window.__QUENLORA__.invoke("sesion_actual", {}).then(() => "abierta", (e) => e.kind)')" = '"bloqueada"' ] ||
  fallar "sin agente de autenticación la sesión no sigue bloqueada"
[ "$(renovaciones)" = "$antes" ] || fallar "sin agente de autenticación la sesión se renovó en el panel"
captura sin-agente
echo aprobar >"$RESPUESTA_VERIFICACION"
aprobadas=$(comprobaciones 'interactiva autorizada')
clic_en button "Volver a intentar la verificación"
esperar_panel_de_inicio
[ "$(comprobaciones 'interactiva autorizada')" = $((aprobadas + 1)) ] ||
  fallar "se desbloqueó sin verificación aprobada tras volver el agente"

# Switched off again (a verification first), so later starts open without asking.
cambiar_bloqueo true
esperar_en_pagina "el bloqueo desactivado en el menú" "$interruptor === 'false'"
[ -z "$(bloqueo_guardado)" ] || fallar "el bloqueo desactivado sigue guardado"
cerrar_menu
echo cancelar >"$RESPUESTA_VERIFICACION"
unset DBUS_SYSTEM_BUS_ADDRESS
unset -f diagnostico
