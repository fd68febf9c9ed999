# Step 5: signing out from the account menu, on a product's page, closes every product view and
# clears the product sites' cookies from the shared profile; the welcome screen comes back.

sitios=$("$EXTREMO_DOBLE" --hosts | grep -E '^(crm|facturacion)\.')
for host in $sitios; do
  [ "$(cookies_de "https://$host/" | jq 'length > 0')" = true ] ||
    fallar "antes de salir, $host no tenía cookies que borrar"
done
[ "$(ventanas | jq '[.[].vistas[] | select(.host != "app")] | length > 0')" = true ] ||
  fallar "antes de salir no había vistas de producto"
[ "$(pagina 'return location.hash.startsWith("#/p/")')" = true ] ||
  fallar "antes de salir no se mostraba la página de un producto"

clic_en 'button[aria-label="Cuenta"]'
clic_en '[role=menu] button, [role=menuitem]' "Cerrar sesión"
esperar "ninguna vista de producto" \
  "ventanas | jq '[.[].vistas[] | select(.host != \"app\")] | length == 0'"
for host in $sitios; do
  esperar "sin cookies de $host" "cookies_de https://$host/ | jq 'length == 0'"
done
esperar_en_pagina "la pantalla de bienvenida" \
  'return location.hash === "#/" && con_texto("button", "Entrar con Quenlora").some(opaco)'
[ "$(pagina 'return con_texto("p", "no está disponible").length')" = 0 ] ||
  fallar "tras salir se muestra un producto no disponible"
captura bienvenida
