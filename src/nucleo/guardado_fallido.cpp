/*
 * Warns the main window that a configuration file could not be saved, and checks whether the
 * configuration folder is read-only to say why.
 */
#include "nucleo/guardado_fallido.hpp"

#include "base/archivo.hpp"
#include "contexto/configuracion.hpp"

namespace quenlora {

void avisar_guardado_fallido(Aplicacion& app, std::string_view que) {
    const auto& carpeta = app.carpetas().configuracion;
    // An unknown folder reports false.
    const bool solo_lectura = carpeta && archivo::es_de_solo_lectura(*carpeta);
    (void)app.emitir_a(configuracion::etiqueta_principal, evento_guardado_fallido,
                       Json{{"que", que}, {"soloLectura", solo_lectura}});
}

} // namespace quenlora
