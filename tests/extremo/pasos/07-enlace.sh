# Step 7: with the program running, a second start with a "quenlora://abrir/<clave>" link, as
# the desktop starts the program when a person clicks such a link, hands the link over and
# ends; the running window opens that product.

crm=$("$EXTREMO_DOBLE" --hosts | grep '^crm\.')
"$EXTREMO_QUENLORA" "quenlora://abrir/crm" >"$SALIDA/segundo-arranque.log" 2>&1 &
segundo=$!
esperar "el fin del segundo arranque" "! kill -0 $segundo 2>/dev/null && echo true"
wait "$segundo" || fallar "el segundo arranque terminó con código $?"
esperar_en_pagina "la ruta del CRM" 'return location.hash.startsWith("#/p/crm")'
esperar "la página del CRM con su sesión abierta" \
  "pagina_en $crm 'return document.querySelector(\"#producto\")?.dataset.sesion === \"abierta\"'"
esperar "la vista del CRM sobre su zona" "sobre_su_zona $crm crm"
captura crm
