// The record arguments of the commands that take one: a product view's zone, a printer
// connection and the sign-in's page texts (the print document and the settings have targets
// of their own).
#include "acceso/vuelta.hpp"
#include "base/json.hpp"
#include "caja/conexion.hpp"
#include "espacio/zona.hpp"
#include "fuzz/objetivo.hpp"

QUENLORA_OBJETIVO_FUZZ {
    using namespace quenlora;
    const auto valor = json::leer(entrada);
    if (!valor) return;
    if (const auto zona = zona_desde_json(*valor)) (void)colocacion_de_zona(*zona);
    (void)leer_conexion_impresora(*valor);
    (void)textos_desde_json(*valor);
}
