# quenlora_incrustar_script(<target> <script.js> <namespace> <name>)
# Carries a page script byte for byte as `extern const std::string_view <namespace>::<name>`,
# so scripts stay .js files that can be read and linted.
function(quenlora_incrustar_script destino entrada espacio nombre)
  get_filename_component(entrada "${entrada}" ABSOLUTE)
  set(salida "${CMAKE_CURRENT_BINARY_DIR}/${nombre}_js.cpp")
  add_custom_command(
    OUTPUT "${salida}"
    COMMAND ${CMAKE_COMMAND} -DENTRADA=${entrada} -DSALIDA=${salida} -DESPACIO=${espacio}
            -DNOMBRE=${nombre} -P ${PROJECT_SOURCE_DIR}/cmake/incrustar_script.cmake
    DEPENDS "${entrada}" ${PROJECT_SOURCE_DIR}/cmake/incrustar_script.cmake
    COMMENT "Incrustando ${nombre}"
    VERBATIM)
  target_sources(${destino} PRIVATE "${salida}")
endfunction()

# quenlora_tabla_de_recursos(<target> <folder> <function> [DEPENDS <files>...])
# Compresses every file below <folder> into an asset table and adds it to <target> as the
# function `const quenlora::recursos::Tabla& quenlora::recursos::<function>()`. A folder that
# the build itself writes names what writes it with DEPENDS; otherwise its files are listed.
function(quenlora_tabla_de_recursos destino carpeta funcion)
  cmake_parse_arguments(PARSE_ARGV 3 tabla "" "" "DEPENDS")
  get_filename_component(carpeta "${carpeta}" ABSOLUTE)
  if(tabla_DEPENDS)
    set(archivos ${tabla_DEPENDS})
  else()
    file(GLOB_RECURSE archivos CONFIGURE_DEPENDS "${carpeta}/*")
  endif()
  set(salida "${CMAKE_CURRENT_BINARY_DIR}/recursos_${funcion}.cpp")
  add_custom_command(
    OUTPUT "${salida}"
    COMMAND generar_recursos "${carpeta}" "${salida}" "${funcion}"
    DEPENDS generar_recursos ${archivos}
    COMMENT "Generando la tabla de recursos ${funcion} desde ${carpeta}"
    VERBATIM)
  target_sources(${destino} PRIVATE "${salida}")
endfunction()
