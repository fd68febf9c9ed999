#include <glib.h>

#include "base/utf8.hpp"

namespace quenlora::utf8 {

std::string forma_para_comparar(std::string_view texto) {
    if (!es_valido(texto)) return {};
    const std::string copia(texto);
    gchar* normal =
        g_utf8_normalize(copia.c_str(), static_cast<gssize>(copia.size()), G_NORMALIZE_NFKC);
    if (normal == nullptr) return {};
    gchar* plegado = g_utf8_casefold(normal, -1);
    g_free(normal);
    // Folding may build new sequences (a capital with a mark, the sharp s): normalised once more
    // so that every mark stands apart to be dropped.
    gchar* descompuesto = g_utf8_normalize(plegado, -1, G_NORMALIZE_NFKD);
    g_free(plegado);
    std::string forma;
    if (descompuesto == nullptr) return forma;
    for (char32_t c : Escalares(descompuesto))
        if (!g_unichar_ismark(c) && !es_espacio_blanco(c) && !es_invisible(c)) anadir(forma, c);
    g_free(descompuesto);
    return forma;
}

} // namespace quenlora::utf8
