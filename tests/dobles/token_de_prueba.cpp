/*
 * Builds an unsigned ID token by joining the base64url header and claims with dots and leaving the
 * signature part empty.
 */
#include "dobles/token_de_prueba.hpp"

#include "base/cripto.hpp"

namespace quenlora::prueba {

std::string token_de_identidad_sin_firmar(const Json& afirmaciones) {
    const Json cabecera = {{"alg", "none"}, {"typ", "JWT"}};
    return cripto::base64_url(json::compacto(cabecera)) + "." +
           cripto::base64_url(json::compacto(afirmaciones)) + ".";
}

} // namespace quenlora::prueba
