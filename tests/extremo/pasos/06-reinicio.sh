# Step 6: a restart signs in again from the refresh token kept in the Secret Service, without
# the browser. (After step 5's sign-out, which forgets the token, it signs in through the
# browser first.)

if [ "$(pagina 'return con_texto("button", "Entrar con Quenlora").some(opaco)')" = true ]; then
  clic_en button "Entrar con Quenlora"
fi
esperar_panel_de_inicio
autorizaciones=$(grep -c "/oidc/authorize" "$SALIDA/doble.log")
renovaciones=$(grep -c "POST https://panel[^ ]*/api/oidc/token" "$SALIDA/doble.log")

# From this restart on the verification double answers on the system bus (the next step switches
# the lock on); with the lock off, the restart asks for no verification.
# shellcheck source=../mas_ayudas.sh
source "$aqui/mas_ayudas.sh"
arrancar_verificacion
verificaciones=$(comprobaciones 'interactiva .*')

parar_programa
arrancar_programa
esperar_panel_de_inicio
[ "$(comprobaciones 'interactiva .*')" = "$verificaciones" ] ||
  fallar "con el bloqueo apagado, el reinicio pidió verificación"
[ "$(grep -c "/oidc/authorize" "$SALIDA/doble.log")" = "$autorizaciones" ] ||
  fallar "el reinicio volvió a pedir la autorización en el navegador"
[ "$(grep -c "POST https://panel[^ ]*/api/oidc/token" "$SALIDA/doble.log")" -gt "$renovaciones" ] ||
  fallar "el reinicio no renovó la sesión en el panel"
captura inicio
