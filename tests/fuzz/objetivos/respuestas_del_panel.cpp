// The web panel's answers about products: the person's product list and an entry ticket.
#include "espacio/producto.hpp"
#include "fuzz/objetivo.hpp"

QUENLORA_OBJETIVO_FUZZ {
    (void)quenlora::leer_respuesta(entrada);
    (void)quenlora::leer_ticket_entrada(entrada);
}
