#pragma once
// A file of the configuration folder that could not be written (a setting, the last product):
// the main window is told, so that the person does not believe it was kept, and why.

#include <string_view>

#include "plataforma/aplicacion.hpp"

namespace quenlora {

// Told to the main window with {"que": what was lost ("ajustes", "ultimo-producto"),
// "soloLectura": whether the configuration folder is read-only, rather than the disk full}.
inline constexpr std::string_view evento_guardado_fallido = "guardado-fallido";

// Tells it; a failure to tell is ignored.
void avisar_guardado_fallido(Aplicacion& app, std::string_view que);

} // namespace quenlora
