# Step 1: the program starts on the welcome screen; signing in goes through the system
# browser (the stand-in follows the panel's authorization to the program's callback); the home
# panel then lists the person's products from the panel.

arrancar_programa
esperar_en_pagina "la pantalla de bienvenida" \
  'return con_texto("h1", "Todo tu negocio").some(opaco) && con_texto("button", "Entrar con Quenlora").some(opaco)'
captura bienvenida

clic_en button "Entrar con Quenlora"
esperar_panel_de_inicio
grep -q "^abre https://panel\." "$SALIDA/navegador.log" ||
  fallar "el navegador no abrió la autorización del panel"
captura inicio
