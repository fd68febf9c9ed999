# Step 4: a report downloaded from a product page lands in the Downloads folder, byte for byte
# as the site sent it, the top bar says so, and the recent documents list it.

# shellcheck source=../mas_ayudas.sh
source "$aqui/mas_ayudas.sh"

crm=crm.quenlora.example
informe="$HOME/Downloads/informe-marzo.pdf"

clic_en button "Inicio"
clic_en button.min-h-36 "CRM"
esperar "la vista del CRM a la vista" "vista_de $crm | jq '.visible'"
esperar "la sesión del CRM" \
  "pagina_en $crm 'return document.getElementById(\"producto\")?.dataset.sesion === \"abierta\"'"
# The CRM's own link to its reports page, then the report's link, clicked where it is drawn.
pagina_en "$crm" 'location.assign("/informes"); return true' >/dev/null
esperar "la página de informes" "pagina_en $crm 'return !!document.getElementById(\"informe\")'"
clic_en_vista "$crm" "#informe"

esperar "el informe en la carpeta de descargas" "[ -s '$informe' ] && echo true"
curl -sS --fail "https://$crm/informes/informe-marzo.pdf" -o "$SALIDA/informe-servido.pdf" ||
  fallar "el doble no sirvió el informe"
cmp -s "$informe" "$SALIDA/informe-servido.pdf" ||
  fallar "el archivo descargado no es el que envió el sitio"
esperar_en_pagina "el aviso de la descarga en la barra" \
  'return con_texto("header [role=status]", "informe-marzo.pdf").some(opaco)'
captura aviso

# The palette, from the top bar's search button, finds the recent documents.
clic_en "header button" "Ctrl K"
esperar_en_pagina "la paleta de órdenes" 'return !!document.querySelector("[role=combobox]")'
xdotool type --delay 40 "documentos"
teclas Return
esperar_en_pagina "el informe en los documentos recientes" \
  'return con_texto("[role=dialog] li", "informe-marzo.pdf").some(opaco)'
captura documentos
clic_en "[role=dialog] header button"
esperar_en_pagina "los documentos recientes cerrados" 'return !document.querySelector("[role=dialog]")'
