#pragma once
// The key of the product opened last, kept in "ultimo-producto" in the configuration folder so
// that the interface can open it again in a later run.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "nucleo/guardado_fallido.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

// A product key (`es_clave_de_producto`), and not the account-deletion pseudo product.
bool validar_clave_producto(std::string_view clave);

// "ultimo-producto" in the configuration folder, or none when that folder is unknown.
std::optional<std::filesystem::path> ruta_ultimo_producto(Aplicacion& app);

// The stored key, trimmed of white space, when it is a valid key; none for a missing,
// unreadable or non-UTF-8 file.
std::optional<std::string> leer_ultimo_producto(const std::filesystem::path& ruta);

// Stores a valid key (through a temporary file and a rename), unless the file already holds
// it; an invalid key or an unknown configuration folder store nothing and are no failure. The
// error is the system's text.
std::expected<void, std::string> guardar_ultimo_producto(Aplicacion& app, const std::string& clave);

// Command body: the stored key, or null while a deep link waits for the interface (that link
// decides what opens) or when none is stored. Never fails.
Json ultimo_producto(Aplicacion& app);

} // namespace quenlora
