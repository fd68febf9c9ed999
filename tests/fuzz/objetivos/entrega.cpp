// The message a later start sends over the single-instance socket.
#include "fuzz/objetivo.hpp"
#include "plataforma/linux/instancia_unica.hpp"

QUENLORA_OBJETIVO_FUZZ {
    using namespace quenlora::escritorio;
    const auto entrega = decodificar_entrega(entrada);
    if (!entrega) return;
    const auto otra = decodificar_entrega(codificar_entrega(*entrega));
    quenlora::fuzz::comprobar(otra == entrega, "lo codificado se decodifica igual");
}
