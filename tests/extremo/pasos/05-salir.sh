# Step 5: signing out from the account menu closes every product view and clears the product
# sites' cookies from the shared profile; the welcome screen comes back.

sitios=$("$EXTREMO_DOBLE" --hosts | grep -E '^(crm|facturacion)\.')
for host in $sitios; do
  [ "$(cookies_de "https://$host/" | jq 'length > 0')" = true ] ||
    fallar "antes de salir, $host no tenía cookies que borrar"
done
[ "$(ventanas | jq '[.[].vistas[] | select(.host != "app")] | length > 0')" = true ] ||
  fallar "antes de salir no había vistas de producto"

clic_en 'button[aria-label="Cuenta"]'
clic_en '[role=menu] button, [role=menuitem]' "Cerrar sesión"
esperar "ninguna vista de producto" \
  "ventanas | jq '[.[].vistas[] | select(.host != \"app\")] | length == 0'"
for host in $sitios; do
  esperar "sin cookies de $host" "cookies_de https://$host/ | jq 'length == 0'"
done
captura tras-salir
# Signing out from a product's page leaves the interface on that product's route; the home
# button leads to the welcome screen.
clic_en "button, a" "Inicio"
esperar_en_pagina "la pantalla de bienvenida" \
  'return con_texto("button", "Entrar con Quenlora").some(opaco)'
captura bienvenida
