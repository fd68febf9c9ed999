# Step 8: an update the maker publishes is found, checked and installed. The program runs from
# a folder of its own that holds the "quenlora-actualizable" mark, as a person's own install
# does; once the package is downloaded and its signature verified with the build's key, the top
# bar offers the restart, and a press replaces the whole folder with the new version and starts
# it with the same command line. (That a package with a bad signature is refused, and that a
# folder without the mark is left alone, the updater's own tests show.) The program must be
# built with the test key that signs the package (scripts/probar.sh gives it to the test build).

panel=$("$EXTREMO_DOBLE" --hosts | grep '^panel\.')
publicada=$(curl -sS --fail -X POST "https://$panel/extremo/publicar-actualizacion" | jq -r .version)
[ -n "$publicada" ] && [ "$publicada" != null ] || fallar "el doble no publicó la versión nueva"

instalada="$HOME/Programas"
carpeta="$instalada/quenlora"
mkdir -p "$carpeta"
# A hard link (the install only renames and unlinks, never writes into the old program) starts as
# fast as the build's program; a copy of it, 135 MB under the sanitizers, can be slow to start on
# a loaded machine.
ln -f "$EXTREMO_QUENLORA" "$carpeta/quenlora" 2>/dev/null || cp "$EXTREMO_QUENLORA" "$carpeta/quenlora"
: >"$carpeta/quenlora-actualizable"
echo "de la versión anterior" >"$carpeta/solo-en-la-version-anterior.txt"

parar_programa
programa_del_recorrido=$EXTREMO_QUENLORA
EXTREMO_QUENLORA="$carpeta/quenlora"
export QUENLORA_EXTREMO_EJECUTABLE=$EXTREMO_QUENLORA
arrancar_programa --sin-modo-tpv

# The watcher asks 5 s after the interface has loaded, then downloads and verifies at once.
esperar_en_pagina "el aviso de la versión $publicada en la barra superior" "
  return con_texto('button', 'Reiniciar para actualizar a $publicada').some((b) => !b.disabled && opaco(b))
    || con_texto('button', 'No se pudo actualizar').some(opaco);" 60
fallo=$(pagina "return con_texto('button', 'No se pudo actualizar')[0]?.textContent ?? ''")
if [ -n "$fallo" ] && [ "$fallo" != '""' ]; then
  fallar "la actualización falló en la ventana: $fallo; en el registro: $(grep -a '\[actualizacion\]' \
    "$HOME/.local/share/com.quenlora.website/logs/quenlora.log" 2>/dev/null | tail -1)
    (un programa compilado sin la clave de prueba rechaza el paquete; scripts/probar.sh se la da)"
fi
grep -q "GET https://[^ ]*/apps/quenlora-linux.tar -> 200" "$SALIDA/doble.log" ||
  fallar "el paquete de la versión nueva no se descargó del sitio de actualizaciones"
captura lista

clic_en button "Reiniciar para actualizar a $publicada"
# The restart becomes the folder's program in the same process; the new one says who it is.
esperar "el programa nuevo en marcha con la misma orden" \
  "grep -qx 'quenlora $publicada en marcha: --sin-modo-tpv' '$SALIDA/programa-$arranques.log' && echo true" 60
esperar "el fin del programa nuevo" "! kill -0 $pid_programa 2>/dev/null && echo true"
wait "$pid_programa" || fallar "el programa nuevo terminó con código $?"
pid_programa=
rm -f "$QUENLORA_EXTREMO_ORDENES"

[ "$(cd "$carpeta" && ls -A | sort | tr '\n' ' ')" = "quenlora quenlora-actualizable quenlora-version " ] ||
  fallar "la carpeta del programa no quedó como el paquete: $(ls -A "$carpeta" | tr '\n' ' ')"
grep -q "quenlora $publicada" "$carpeta/quenlora" || fallar "la carpeta no tiene el programa nuevo"
[ "$(cat "$carpeta/quenlora-version")" = "$publicada" ] || fallar "la carpeta no dice la versión nueva"
[ "$(ls -A "$instalada")" = quenlora ] ||
  fallar "la instalación dejó restos junto al programa: $(ls -A "$instalada" | tr '\n' ' ')"

EXTREMO_QUENLORA=$programa_del_recorrido
export QUENLORA_EXTREMO_EJECUTABLE=$EXTREMO_QUENLORA
rm -rf "$instalada"
