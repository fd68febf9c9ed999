# Step 7b: with the program closed, the desktop starts it with a "quenlora://abrir/<clave>" link,
# as it does when a person clicks such a link: this first start reads its own link. Signed in
# (the stored session), the product opens; signed out, the welcome screen comes first and the
# product opens once the person has signed in through the browser.

crm=$("$EXTREMO_DOBLE" --hosts | grep '^crm\.')

# The CRM's route, its page signed in to its site, and its view over its zone.
esperar_el_crm() {
  esperar_en_pagina "la ruta del CRM $1" 'return location.hash.startsWith("#/p/crm")' 60
  esperar "la página del CRM con su sesión abierta $1" \
    "pagina_en $crm 'return document.querySelector(\"#producto\")?.dataset.sesion === \"abierta\"'"
  esperar "la vista del CRM sobre su zona $1" "sobre_su_zona $crm crm"
}

parar_programa
arrancar_programa "quenlora://abrir/crm"
esperar_el_crm "al arrancar con la sesión guardada"
captura crm-al-arrancar

clic_en 'button[aria-label="Cuenta"]'
clic_en '[role=menu] button, [role=menuitem]' "Cerrar sesión"
esperar_en_pagina "la pantalla de bienvenida tras salir" \
  'return location.hash === "#/" && con_texto("button", "Entrar con Quenlora").some(opaco)'

parar_programa
arrancar_programa "quenlora://abrir/crm"
esperar_en_pagina "la pantalla de bienvenida con el enlace pendiente" \
  'return con_texto("button", "Entrar con Quenlora").some(opaco)'
[ "$(ventanas | jq '[.[].vistas[] | select(.host != "app")] | length')" = 0 ] ||
  fallar "sin sesión se abrió una vista de producto"
captura bienvenida-con-enlace

clic_en button "Entrar con Quenlora"
esperar_el_crm "tras entrar"
captura crm-tras-entrar
