# The credential store (Secret Service through libsecret) and the user verification of the
# Linux layer, as a library of their own.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
add_library(quenlora_linux_acceso STATIC
  ${CMAKE_CURRENT_LIST_DIR}/credenciales_libsecret.cpp
  ${CMAKE_CURRENT_LIST_DIR}/verificacion_linux.cpp
)
target_link_libraries(quenlora_linux_acceso PUBLIC quenlora_programa PRIVATE PkgConfig::LIBSECRET)
