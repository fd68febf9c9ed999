// A request to the internal scheme that serves the embedded interface.
#include "contexto/esquema.hpp"
#include "fuzz/objetivo.hpp"

namespace quenlora::recursos {
const Tabla& tabla_de_prueba();
}

QUENLORA_OBJETIVO_FUZZ {
    using namespace quenlora::recursos;
    (void)responder(tabla_de_prueba(), entrada, "quenlora-app://localhost");
}
