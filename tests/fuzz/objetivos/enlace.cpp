// A "quenlora:" link, as a later start hands it over or a product page follows it.
#include "acceso/enlaces.hpp"
#include "base/url.hpp"
#include "fuzz/objetivo.hpp"

QUENLORA_OBJETIVO_FUZZ {
    using namespace quenlora;
    const auto direccion = url::analizar(entrada);
    if (!direccion) return;
    (void)leer_enlace(*direccion);
}
