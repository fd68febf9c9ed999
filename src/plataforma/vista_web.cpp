/*
 * Decides whether a view may reload after its web process ended, counting only recent ends.
 */
#include "plataforma/vista_web.hpp"

#include <algorithm>

namespace quenlora {

bool CaidasRecientes::anotar(RelojMonotono::Instante ahora) {
    // An end exactly two minutes old is dropped, so three ends still inside the window make a
    // fourth answer false.
    std::erase_if(caidas_,
                  [&](RelojMonotono::Instante t) { return ahora - t >= ventana_de_caidas; });
    caidas_.push_back(ahora);
    return caidas_.size() <= recargas_tras_caida;
}

} // namespace quenlora
