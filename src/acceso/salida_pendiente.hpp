#pragma once
// The mark of a sign-out whose stored refresh token could not be deleted yet (the secret store
// did not answer). It is a file of the configuration folder, so that it outlives a secret store
// that is down; it holds no secret, only the fact that the stored session must not be resumed.
// While it stands, no renewal uses the stored token, and each attempt deletes the token first;
// a sign-in that stores a new refresh token lifts it.

#include <expected>
#include <string>

#include "plataforma/aplicacion.hpp"

namespace quenlora {

// Writes the mark (through a temporary file and a rename); the error is the system's text,
// or says that the configuration folder is unknown.
std::expected<void, std::string> marcar_salida_pendiente(Aplicacion& app);

// Whether the mark stands. An unknown configuration folder has none.
bool hay_salida_pendiente(Aplicacion& app);

// Removes the mark; a mark that is not there is fine.
void quitar_salida_pendiente(Aplicacion& app);

} // namespace quenlora
