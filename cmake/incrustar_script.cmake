# Writes a C++ source that holds a script byte for byte as
# `extern const std::string_view <NOMBRE>` in namespace <ESPACIO>.
# cmake -DENTRADA=<file.js> -DSALIDA=<file.cpp> -DESPACIO=<ns> -DNOMBRE=<name> -P incrustar_script.cmake
file(READ ${ENTRADA} hex HEX)
string(LENGTH "${hex}" largo_hex)
math(EXPR largo "${largo_hex} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escapado "${hex}")
string(REGEX REPLACE "((\\\\x[0-9a-f][0-9a-f]){32})" "\\1\"\n    \"" escapado "${escapado}")
set(texto "// Generated from ${ENTRADA}; do not edit.\n#include <string_view>\n\n")
string(APPEND texto "namespace ${ESPACIO} {\n")
string(APPEND texto "extern const std::string_view ${NOMBRE};\n")
string(APPEND texto "const std::string_view ${NOMBRE}{\n    \"${escapado}\",\n    ${largo}};\n")
string(APPEND texto "} // namespace ${ESPACIO}\n")
file(WRITE ${SALIDA}.tmp "${texto}")
file(RENAME ${SALIDA}.tmp ${SALIDA})
