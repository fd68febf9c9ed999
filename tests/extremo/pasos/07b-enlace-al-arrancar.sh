# Step 7b: with the program closed, the desktop starts it with a "quenlora://abrir/<clave>" link,
# as it does when a person clicks such a link: this first start reads its own link. Signed in
# (the stored session), the product opens (invoicing, not the last product opened, the CRM);
# signed out, the welcome screen comes first and the product opens once the person has signed
# in through the browser (a sign-out forgets the last product).

crm=$("$EXTREMO_DOBLE" --hosts | grep '^crm\.')
facturacion=$("$EXTREMO_DOBLE" --hosts | grep '^facturacion\.')

# The product's route ($1, its key), its page ($2, its host) signed in to its site, and its view
# over its zone; $3 says when.
esperar_producto() {
  esperar_en_pagina "la ruta de $1 $3" "return location.hash.startsWith('#/p/$1')"
  esperar "la página de $1 con su sesión abierta $3" \
    "pagina_en $2 'return document.querySelector(\"#producto\")?.dataset.sesion === \"abierta\"'"
  esperar "la vista de $1 sobre su zona $3" "sobre_su_zona $2 $1"
}

parar_programa
arrancar_programa "quenlora://abrir/facturacion"
esperar_producto facturacion "$facturacion" "al arrancar con la sesión guardada"
captura facturacion-al-arrancar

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
esperar_producto crm "$crm" "tras entrar"
captura crm-tras-entrar
