// The till's settings file; what is saved must read back the same.
#include "caja/ajustes_caja.hpp"
#include "base/json.hpp"
#include "fuzz/objetivo.hpp"

QUENLORA_OBJETIVO_FUZZ {
    using namespace quenlora;
    const auto valor = json::leer(entrada);
    if (!valor) return;
    const auto ajustes = leer_ajustes_caja_de_json(*valor);
    if (!ajustes) return;
    const auto releido = json::leer(texto_archivo_caja(*ajustes));
    fuzz::comprobar(releido.has_value(), "el archivo guardado es JSON");
    fuzz::comprobar(leer_ajustes_caja_de_json(*releido) == ajustes, "se relee igual");
}
