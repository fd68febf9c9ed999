#!/usr/bin/env bash
# A window test whose main loop never comes back is ended by its watchdog with every thread's
# stack, the held frame among them; a failed assertion in a test's script, or in a helper of it,
# ends the test at once with its message. Arguments: con-pantalla.sh, the window tests' binary.
set -uo pipefail
con_pantalla=$1
binario=$2
salida=$(mktemp)
trap 'rm -f "$salida"' EXIT
fallos=0

# ejecutar FILTRO TOPE: runs one test with its bound; its output in $salida, its time in $segundos.
ejecutar() {
  local inicio=$SECONDS
  QUENLORA_TOPE_DE_PRUEBA=$2 timeout -k 10 400 bash "$con_pantalla" "$binario" \
    --gtest_filter="$1" >"$salida" 2>&1
  codigo=$?
  segundos=$((SECONDS - inicio))
}
comprobar() { # DESCRIPCION PATRON
  if ! grep -q -- "$2" "$salida"; then
    echo "FALLA: $1 (no aparece «$2»)"
    fallos=1
  fi
}

ejecutar 'VigiaDeVentana.ElBucleNoVuelve' 30
echo "bucle retenido: código $codigo en $segundos s"
[ "$codigo" -ne 0 ] && [ "$codigo" -ne 124 ] || { echo "FALLA: no terminó la vigía"; fallos=1; }
comprobar "aviso de la vigía" "VigiaDeVentana.ElBucleNoVuelve sigue sin terminar tras 30 s"
comprobar "hilos según el núcleo" "\[vigía\] hilos del proceso"
comprobar "la pila del hilo retenido" "bucle_principal_retenido_por_la_prueba"
comprobar "la línea de inicio de gtest" "\[ RUN      \] VigiaDeVentana.ElBucleNoVuelve"
[ "$fallos" -eq 0 ] || cat "$salida"

fallos_antes=$fallos
ejecutar 'VigiaDeVentana.UnAssertDelGuionFalla' 300
echo "assert fallido: código $codigo en $segundos s"
[ "$codigo" -ne 0 ] && [ "$codigo" -ne 124 ] || { echo "FALLA: código $codigo"; fallos=1; }
# The failure ends the program at once, not after the script's wait for an end that never comes.
for espera in "el programa no terminó" "esperar_que agotó su límite"; do
  if grep -q "$espera" "$salida"; then echo "FALLA: $espera"; fallos=1; fi
done
comprobar "el mensaje del assert" "el guion se rinde aquí"
comprobar "el resultado de gtest" "\[  FAILED  \] VigiaDeVentana.UnAssertDelGuionFalla"
if grep -q "sigue sin terminar" "$salida"; then echo "FALLA: hizo falta la vigía"; fallos=1; fi
[ "$fallos" -eq "$fallos_antes" ] || cat "$salida"
exit "$fallos"
