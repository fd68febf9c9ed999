#pragma once
// ID tokens as the panel double hands them out: header, claims and an empty signature.

#include <string>

#include "base/json.hpp"

namespace quenlora::prueba {

// "<header>.<claims>." with both parts in base64url without padding and the header
// {"alg":"none","typ":"JWT"}. Nothing signs it: only for tests.
std::string token_de_identidad_sin_firmar(const Json& afirmaciones);

} // namespace quenlora::prueba
