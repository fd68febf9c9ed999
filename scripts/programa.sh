# shellcheck shell=bash
# Sourced by the scripts that start the program: where a build folder put the executable. The
# build writes that path into one file of the folder (src/app/CMakeLists.txt), so no script
# names it.

# programa_de CARPETA: prints the executable of that build folder, or says what is missing.
programa_de() {
  local ruta="$1/ruta-de-quenlora" programa
  if [ ! -s "$ruta" ]; then
    echo "$1 no es una compilación configurada del programa (falta $ruta)" >&2
    return 1
  fi
  programa=$(<"$ruta")
  if [ ! -x "$programa" ]; then
    echo "el programa no está donde dice $ruta ($programa): falta construirlo" >&2
    return 1
  fi
  printf '%s\n' "$programa"
}
