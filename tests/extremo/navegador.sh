#!/usr/bin/env bash
# The system browser of the suite's desktop (the default handler of https addresses): it asks
# for the authorization address, with the system's trusted authorities and certificate checks
# on, and follows the panel's redirect to the program's loopback callback, as a browser of a
# person already signed in to the panel does.
set -uo pipefail
registro="${EXTREMO_SALIDA:-/tmp}/navegador.log"
direccion=$1
echo "abre $direccion" >>"$registro"
siguiente=$(curl -sS -o /dev/null -w '%{redirect_url}' "$direccion" 2>>"$registro")
echo "redirige a $siguiente" >>"$registro"
case "$siguiente" in
  http://127.0.0.1:*) curl -sS -o /dev/null "$siguiente" 2>>"$registro" ;;
  *) echo "no hay vuelta al programa" >>"$registro" ;;
esac
