/*
 * Thin libsodium wrappers. Every entry point first makes sure the library is initialised once, and
 * aborts the process if it cannot be. Base64 goes through two helpers that take the libsodium
 * variant: the public functions choose standard with padding, or URL-safe without it.
 */
#include "base/cripto.hpp"

#include <sodium.h>

namespace quenlora::cripto {
namespace {

void iniciar() {
    // sodium_init is thread-safe and idempotent; a failure means no secure generator at all.
    static const bool listo = sodium_init() >= 0;
    if (!listo) std::abort();
}

std::string codificar(std::string_view datos, int variante) {
    iniciar();
    // The length includes a terminating NUL. Example: 5 bytes in the standard variant give 8
    // characters plus the NUL, so 9 before the resize below.
    std::string salida(sodium_base64_encoded_len(datos.size(), variante), '\0');
    sodium_bin2base64(salida.data(), salida.size(),
                      reinterpret_cast<const unsigned char*>(datos.data()), datos.size(), variante);
    salida.resize(salida.size() - 1); // the terminating NUL
    return salida;
}

std::expected<std::string, std::string> decodificar(std::string_view texto, int variante) {
    iniciar();
    // An upper bound on the output: each 4 characters give at most 3 bytes, and the extra 3 cover
    // an unpadded tail. Example: 6 characters give room for 6 bytes, and at most 4 are needed.
    std::string salida(texto.size() / 4 * 3 + 3, '\0');
    std::size_t largo = 0;
    const char* fin = nullptr;
    // No characters are ignored, and decoding stops at the first invalid one. Requiring `fin` at
    // the end rejects trailing garbage that would otherwise be silently dropped.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(salida.data()), salida.size(),
                          texto.data(), texto.size(), nullptr, &largo, &fin, variante) != 0 ||
        fin != texto.data() + texto.size()) {
        return std::unexpected("invalid base64");
    }
    salida.resize(largo);
    return salida;
}

} // namespace

std::string bytes_aleatorios(std::size_t n) {
    iniciar();
    std::string salida(n, '\0');
    randombytes_buf(salida.data(), n);
    return salida;
}

std::array<unsigned char, 32> sha256(std::string_view datos) {
    iniciar();
    std::array<unsigned char, 32> resumen{};
    crypto_hash_sha256(resumen.data(), reinterpret_cast<const unsigned char*>(datos.data()),
                       datos.size());
    return resumen;
}

std::string base64(std::string_view d) {
    return codificar(d, sodium_base64_VARIANT_ORIGINAL);
}
std::string base64_url(std::string_view d) {
    return codificar(d, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}
std::expected<std::string, std::string> desde_base64(std::string_view t) {
    return decodificar(t, sodium_base64_VARIANT_ORIGINAL);
}
std::expected<std::string, std::string> desde_base64_url(std::string_view t) {
    return decodificar(t, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

} // namespace quenlora::cripto
