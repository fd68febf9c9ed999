# Writes a C++ source that holds each translation table byte for byte (CR LF and UTF-8
# included), as quenlora::traducciones::incrustadas::<idioma>.
# cmake -DCARPETA=<folder> -DIDIOMAS="es;en;ca" -DSALIDA=<file.cpp> -P incrustar_traducciones.cmake
set(texto "// Generated from the translation tables; do not edit.\n#include <string_view>\n\n")
string(APPEND texto "namespace quenlora::traducciones::incrustadas {\n")
foreach(idioma IN LISTS IDIOMAS)
  file(READ ${CARPETA}/${idioma}.json hex HEX)
  string(LENGTH "${hex}" largo_hex)
  math(EXPR largo "${largo_hex} / 2")
  # Every byte as a hexadecimal escape, 32 bytes per line.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escapado "${hex}")
  string(REGEX REPLACE "((\\\\x[0-9a-f][0-9a-f]){32})" "\\1\"\n    \"" escapado "${escapado}")
  string(APPEND texto "extern const std::string_view ${idioma};\n")
  string(APPEND texto "const std::string_view ${idioma}{\n    \"${escapado}\",\n    ${largo}};\n")
endforeach()
string(APPEND texto "} // namespace quenlora::traducciones::incrustadas\n")
file(WRITE ${SALIDA}.tmp "${texto}")
file(RENAME ${SALIDA}.tmp ${SALIDA})
