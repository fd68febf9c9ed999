// The release manifest an update endpoint answers, and the package address and signature read
// from it for this platform.
#include "fuzz/objetivo.hpp"
#include "nucleo/actualizador.hpp"

QUENLORA_OBJETIVO_FUZZ {
    using namespace quenlora;
    const auto manifiesto = leer_manifiesto(entrada);
    if (!manifiesto) return;
    fuzz::comprobar(manifiesto->is_object(), "un manifiesto es un objeto");
    (void)paquete_del_manifiesto(*manifiesto, "linux-x86_64");
}
