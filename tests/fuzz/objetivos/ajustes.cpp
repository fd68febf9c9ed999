// The settings file as it is read at start-up; what is saved must read back the same.
#include "nucleo/ajustes.hpp"
#include "base/json.hpp"
#include "base/utf8.hpp"
#include "fuzz/objetivo.hpp"

QUENLORA_OBJETIVO_FUZZ {
    using namespace quenlora;
    if (!utf8::es_valido(entrada)) return;
    const auto valor = json::leer(entrada);
    if (!valor) return;
    const auto ajustes = ajustes_desde_json(*valor);
    if (!ajustes) return;
    const Ajustes normalizados = normalizar_ajustes(*ajustes);
    const auto releido = json::leer(texto_archivo_ajustes(normalizados));
    fuzz::comprobar(releido.has_value(), "el archivo guardado es JSON");
    const auto de_nuevo = ajustes_desde_json(*releido);
    fuzz::comprobar(de_nuevo.has_value(), "el archivo guardado es un registro de ajustes");
    fuzz::comprobar(normalizar_ajustes(*de_nuevo) == normalizados, "se relee igual");
}
