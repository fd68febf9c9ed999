/*
 * Provides Ed25519 signing doubles in the minisign format, plus a small tar writer for test update
 * packages. `ClavesDeFirma` is built from a random seed or from a stored secret-key text, and
 * `completar` derives the key pair and the base64 public key file. `firmar` produces a signature
 * file with a trusted comment and a global signature, base64-encoded as a whole. `empaquetar`
 * writes ustar headers and padded contents, and `paquete_publicado` puts the program, marker and
 * version files first.
 */
#include "dobles/firma_de_prueba.hpp"

#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/cripto.hpp"
#include "base/instalacion.hpp"

namespace quenlora::prueba {
namespace {

std::string firma_cruda(std::string_view mensaje, const std::string& secreta) {
    // crypto_sign_BYTES is 64, the size of a detached Ed25519 signature.
    std::string f(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(f.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(mensaje.data()), mensaje.size(),
                         reinterpret_cast<const unsigned char*>(secreta.data()));
    return f;
}

void octal(char* destino, std::size_t largo, unsigned long long valor) {
    // Writes largo - 1 zero-padded octal digits and a closing NUL; with largo 8 a mode of 0755
    // becomes "0000755".
    std::snprintf(destino, largo, "%0*llo", static_cast<int>(largo - 1), valor);
}

} // namespace

ClavesDeFirma::ClavesDeFirma() {
    if (sodium_init() < 0) std::abort();
    // A new key gets a random 8-byte key id and a random seed.
    id_ = cripto::bytes_aleatorios(8);
    completar(cripto::bytes_aleatorios(crypto_sign_SEEDBYTES));
}

ClavesDeFirma::ClavesDeFirma(std::string_view guardada) {
    if (sodium_init() < 0) std::abort();
    std::optional<std::string> crudo;
    // Blank lines and lines starting with '#' are skipped. If several lines remain, the last one
    // decoded is kept, and any line that is not base64 aborts.
    for (std::size_t inicio = 0; inicio < guardada.size();) {
        auto fin = guardada.find('\n', inicio);
        if (fin == std::string_view::npos) fin = guardada.size();
        const auto linea = guardada.substr(inicio, fin - inicio);
        inicio = fin + 1;
        if (linea.empty() || linea.starts_with('#')) continue;
        auto bytes = cripto::desde_base64(linea);
        if (!bytes) std::abort();
        crudo = std::move(*bytes);
    }
    // The decoded bytes must be "Ed", then the 8-byte id, then the seed, which is 2 + 8 + 32 = 42
    // bytes; anything else aborts.
    if (!crudo || crudo->size() != 2 + 8 + crypto_sign_SEEDBYTES || !crudo->starts_with("Ed"))
        std::abort();
    id_ = crudo->substr(2, 8);
    completar(crudo->substr(10));
}

void ClavesDeFirma::completar(const std::string& semilla) {
    std::string publica(crypto_sign_PUBLICKEYBYTES, '\0');
    secreta_.assign(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(publica.data()),
                             reinterpret_cast<unsigned char*>(secreta_.data()),
                             reinterpret_cast<const unsigned char*>(semilla.data()));
    const std::string archivo = "untrusted comment: minisign public key de prueba\n" +
                                cripto::base64("Ed" + id_ + publica) + "\n";
    publica_ = cripto::base64(archivo);
}

std::string ClavesDeFirma::firmar(std::string_view datos, bool con_resumen) const {
    std::string firmado(datos);
    if (con_resumen) {
        // With a digest, the 64-byte BLAKE2b hash of the data is signed instead of the data, and
        // the file marks it "ED" instead of "Ed".
        firmado.assign(crypto_generichash_BYTES_MAX, '\0');
        crypto_generichash(reinterpret_cast<unsigned char*>(firmado.data()), firmado.size(),
                           reinterpret_cast<const unsigned char*>(datos.data()), datos.size(),
                           nullptr, 0);
    }
    const std::string firma = firma_cruda(firmado, secreta_);
    const std::string confianza = "timestamp:1700000000\tfile:paquete.tar";
    // The global signature covers the first signature followed by the trusted comment, so neither
    // can be changed alone.
    const std::string global = firma_cruda(firma + confianza, secreta_);
    const std::string archivo = "untrusted comment: signature from minisign secret key\n" +
                                cripto::base64((con_resumen ? "ED" : "Ed") + id_ + firma) +
                                "\ntrusted comment: " + confianza + "\n" + cripto::base64(global) +
                                "\n";
    return cripto::base64(archivo);
}

std::string empaquetar(const std::vector<EntradaDePaquete>& entradas) {
    std::string salida;
    for (const auto& e : entradas) {
        // Each header is one 512-byte block: name at 0, mode at 100, uid and gid at 108 and 116,
        // size at 124, mtime at 136, checksum at 148, type at 156 and link name at 157.
        char c[512] = {};
        std::strncpy(c, e.nombre.c_str(), 99);
        octal(c + 100, 8, e.modo);
        octal(c + 108, 8, 0);
        octal(c + 116, 8, 0);
        // Only regular files ('0') declare a size; other types carry no data blocks.
        octal(c + 124, 12, e.tipo == '0' ? e.contenido.size() : 0);
        octal(c + 136, 12, 1700000000);
        // The checksum is summed with its own field set to spaces, then written as six octal
        // digits and a NUL, leaving the final space in place.
        std::memset(c + 148, ' ', 8);
        c[156] = e.tipo;
        // For a symbolic link ('2'), the content is the link target, up to 99 bytes.
        if (e.tipo == '2') std::strncpy(c + 157, e.contenido.c_str(), 99);
        std::memcpy(c + 257,
                    "ustar\0"
                    "00",
                    8);
        unsigned suma = 0;
        for (unsigned char b : c)
            suma += b;
        std::snprintf(c + 148, 8, "%06o", suma);
        salida.append(c, sizeof c);
        if (e.tipo == '0') {
            salida += e.contenido;
            // Data is padded to a whole block: 700 bytes get 324 zero bytes, while 512 bytes get
            // none.
            salida.append((512 - e.contenido.size() % 512) % 512, '\0');
        }
    }
    // Two zero blocks end the archive.
    salida.append(1024, '\0');
    return salida;
}

std::string paquete_publicado(std::string_view version, std::string programa,
                              std::vector<EntradaDePaquete> mas) {
    // The program comes first with mode 0755, followed by an empty marker file and the version
    // followed by a newline; extra entries go after them in their given order.
    std::vector<EntradaDePaquete> entradas{
        {"quenlora", std::move(programa), 0755},
        {std::string(instalacion::archivo_de_marca), ""},
        {std::string(instalacion::archivo_de_version), std::string(version) + "\n"},
    };
    entradas.insert(entradas.end(), std::make_move_iterator(mas.begin()),
                    std::make_move_iterator(mas.end()));
    return empaquetar(entradas);
}

} // namespace quenlora::prueba
