// A print document as the till page passes it.
#include "caja/documentos.hpp"
#include "fuzz/objetivo.hpp"

QUENLORA_OBJETIVO_FUZZ {
    (void)quenlora::leer_argumento_documento_de_texto(entrada);
}
