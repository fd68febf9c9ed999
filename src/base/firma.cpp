/*
 * Verifies a minisign signature over data with libsodium's Ed25519. The public key file and the
 * signature file each arrive base64-encoded as a whole: each is decoded, split into lines, and the
 * relevant lines are decoded again. The signature is checked against the raw data ("Ed") or its
 * BLAKE2b-512 digest ("ED"), and then the global signature is checked over the signature bytes and
 * the trusted comment. The first failure returns its reason as text.
 */
#include "base/firma.hpp"

#include <sodium.h>

#include <cstdlib>
#include <vector>

#include "base/ascii.hpp"
#include "base/cripto.hpp"

namespace quenlora::firma {
namespace {

using Hecho = std::expected<void, std::string>;

// In both the key and the signature, the layout is 2 algorithm bytes, then 8 key-id bytes, then
// the key or signature bytes.
constexpr std::size_t largo_id = 8;
constexpr std::string_view comentario_de_confianza = "trusted comment: ";

// The lines of a small text file, without their "\n" or "\r\n".
std::vector<std::string_view> lineas(std::string_view texto) {
    std::vector<std::string_view> salida;
    while (!texto.empty()) {
        // Example: "a\r\nb\n" gives {"a", "b"}. A final newline adds no empty line, but empty
        // lines in the middle are kept.
        auto fin = texto.find('\n');
        auto linea = texto.substr(0, fin);
        if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
        salida.push_back(linea);
        if (fin == std::string_view::npos) break;
        texto.remove_prefix(fin + 1);
    }
    return salida;
}

std::expected<std::string, std::string> decodificar(std::string_view texto, std::string_view que) {
    auto bytes = cripto::desde_base64(ascii::recortar(texto, ascii::es_blanco));
    if (!bytes) return std::unexpected("the " + std::string(que) + " is not valid base64");
    return *bytes;
}

bool verifica(std::string_view firma, std::string_view mensaje, std::string_view clave) {
    // The caller must pass exactly crypto_sign_BYTES of signature and crypto_sign_PUBLICKEYBYTES
    // of key, because libsodium reads those lengths without checking.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(firma.data()),
                                       reinterpret_cast<const unsigned char*>(mensaje.data()),
                                       mensaje.size(),
                                       reinterpret_cast<const unsigned char*>(clave.data())) == 0;
}

} // namespace

Hecho verificar(std::string_view datos, std::string_view clave_base64,
                std::string_view firma_base64) {
    if (sodium_init() < 0) std::abort();
    // A blank key refuses every signature before any decoding.
    if (ascii::recortar(clave_base64, ascii::es_blanco).empty())
        return std::unexpected(std::string("no public key is configured: signature refused"));

    auto archivo_clave = decodificar(clave_base64, "public key");
    if (!archivo_clave) return std::unexpected(archivo_clave.error());
    auto lineas_clave = lineas(*archivo_clave);
    if (lineas_clave.size() < 2)
        return std::unexpected(std::string("the public key is not a minisign public key"));
    auto clave = decodificar(lineas_clave[1], "public key line");
    if (!clave) return std::unexpected(clave.error());
    // 2 + 8 + 32 = 42 bytes, starting with "Ed".
    if (clave->size() != 2 + largo_id + crypto_sign_PUBLICKEYBYTES || clave->substr(0, 2) != "Ed")
        return std::unexpected(std::string("the public key is not a minisign Ed25519 key"));
    const std::string_view id_clave = std::string_view(*clave).substr(2, largo_id);
    const std::string_view bytes_clave = std::string_view(*clave).substr(2 + largo_id);

    auto archivo_firma = decodificar(firma_base64, "signature");
    if (!archivo_firma) return std::unexpected(archivo_firma.error());
    auto lineas_firma = lineas(*archivo_firma);
    // The signature file's lines are: 0, the untrusted comment; 1, the signature; 2, the trusted
    // comment; 3, the global signature.
    if (lineas_firma.size() < 4 || !lineas_firma[2].starts_with(comentario_de_confianza))
        return std::unexpected(std::string("the signature is not a minisign signature"));
    auto firma = decodificar(lineas_firma[1], "signature line");
    if (!firma) return std::unexpected(firma.error());
    // 2 + 8 + 64 = 74 bytes.
    if (firma->size() != 2 + largo_id + crypto_sign_BYTES)
        return std::unexpected(std::string("the signature is not a minisign signature"));
    const std::string_view algoritmo = std::string_view(*firma).substr(0, 2);
    if (algoritmo != "Ed" && algoritmo != "ED")
        return std::unexpected(std::string("unsupported signature algorithm"));
    // A matching id makes a wrong-key signature fail here, with its own message, before any
    // cryptographic check.
    if (std::string_view(*firma).substr(2, largo_id) != id_clave)
        return std::unexpected(
            std::string("the signature was made with another key than the public key"));
    const std::string_view bytes_firma = std::string_view(*firma).substr(2 + largo_id);

    // "ED" signs the BLAKE2b-512 digest of the data, so large files need not be held twice.
    std::string resumen;
    std::string_view firmado = datos;
    if (algoritmo == "ED") {
        // A 64-byte unkeyed BLAKE2b digest of the whole data.
        resumen.resize(crypto_generichash_BYTES_MAX);
        crypto_generichash(reinterpret_cast<unsigned char*>(resumen.data()), resumen.size(),
                           reinterpret_cast<const unsigned char*>(datos.data()), datos.size(),
                           nullptr, 0);
        firmado = resumen;
    }
    if (!verifica(bytes_firma, firmado, bytes_clave))
        return std::unexpected(std::string("signature verification failed: the package does not "
                                           "match its signature"));

    // The global signature is checked only after the data signature has matched.
    auto global = decodificar(lineas_firma[3], "global signature");
    if (!global) return std::unexpected(global.error());
    if (global->size() != crypto_sign_BYTES)
        return std::unexpected(std::string("the signature is not a minisign signature"));
    // The global signature covers the raw signature bytes followed by the trusted comment text
    // without its "trusted comment: " prefix.
    std::string cubierto(bytes_firma);
    cubierto += lineas_firma[2].substr(comentario_de_confianza.size());
    if (!verifica(*global, cubierto, bytes_clave))
        return std::unexpected(std::string("signature verification failed: the trusted comment "
                                           "does not match its signature"));
    return {};
}

} // namespace quenlora::firma
