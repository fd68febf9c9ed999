// What an update server sends: the version it offers, and the signature and key texts that the
// package is checked against (the first line is the signature, the rest the key).
#include "base/firma.hpp"
#include "base/version.hpp"
#include "fuzz/objetivo.hpp"

QUENLORA_OBJETIVO_FUZZ {
    using namespace quenlora;
    if (const auto v = Version::leer(entrada)) {
        fuzz::comprobar(*v == *v, "una versión es igual a sí misma");
    }
    const auto corte = entrada.find('\n');
    const std::string_view firma_base64 = entrada.substr(0, corte);
    const std::string_view clave =
        corte == std::string_view::npos ? std::string_view{} : entrada.substr(corte + 1);
    fuzz::comprobar(!firma::verificar("paquete", clave, firma_base64).has_value() || !clave.empty(),
                    "una clave vacía no verifica nada");
}
