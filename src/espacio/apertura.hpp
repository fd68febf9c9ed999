#pragma once
// Opening a product view: the user agent its views present.

#include <string>
#include <string_view>

namespace quenlora {

// The base user agent without control characters (U+0000-U+001F, U+007F-U+009F), at most its
// first 400 characters, its trailing white space removed, then one space and
// "QuenloraApp/" + the reduced version + " QuenloraPlat/escritorio"; the suffix alone when
// nothing but white space is left.
std::string agente_de_producto(std::string_view agente, std::string_view version);

} // namespace quenlora
