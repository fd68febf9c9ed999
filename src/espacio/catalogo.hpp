#pragma once
// The suite's public catalog of products.

#include <expected>

#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

// Opens the web panel's page for taking out products in the system browser.
std::expected<void, ErrorApp> ver_catalogo_en_la_web(Aplicacion& app);

} // namespace quenlora
