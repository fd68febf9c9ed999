// The request head the browser sends to the sign-in's loopback listener.
#include "acceso/vuelta.hpp"
#include "fuzz/objetivo.hpp"

QUENLORA_OBJETIVO_FUZZ {
    using namespace quenlora;
    static const TextosDeVuelta textos{"Listo", "Ya puedes cerrar esta ventana", "No se pudo"};
    const auto veredicto = juzgar_peticion(entrada, "E", textos);
    fuzz::comprobar(!veredicto.respuesta.empty(), "siempre se contesta al navegador");
    fuzz::comprobar(veredicto.fin != Veredicto::Fin::codigo || !veredicto.codigo.empty(),
                    "un código no vacío");
}
