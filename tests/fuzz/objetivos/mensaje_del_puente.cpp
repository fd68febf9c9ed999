// The text a page posts to the command bridge.
#include "fuzz/objetivo.hpp"
#include "nucleo/puente.hpp"

QUENLORA_OBJETIVO_FUZZ {
    const auto mensaje = quenlora::puente::leer_mensaje(entrada);
    if (mensaje) {
        // What goes back into a page must stay ASCII whatever the arguments held.
        for (const char c : quenlora::puente::en_ascii(mensaje->argumentos)) {
            quenlora::fuzz::comprobar(static_cast<unsigned char>(c) < 0x80, "respuesta en ASCII");
        }
    }
}
