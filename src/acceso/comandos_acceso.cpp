#include "acceso/comandos_acceso.hpp"

namespace quenlora {

std::vector<Fila> filas_de_acceso() {
    using namespace argumentos;
    using M = Modo;
    using E = FormaDeError;
    std::vector<Fila> filas;
    filas.push_back(fila_pendiente("aviso_de_sesion", M::sincrono, E::ninguna));
    filas.push_back(fila_pendiente("bloqueo_estado", M::asincrono, E::ninguna));
    filas.push_back(fila_pendiente("cancelar_login", M::sincrono, E::ninguna));
    filas.push_back(fila_pendiente("cerrar_sesion", M::asincrono, E::error_app));
    filas.push_back(fila_pendiente("desbloquear", M::asincrono, E::error_app, Texto{"mensaje"}));
    filas.push_back(fila_pendiente("enlace_pendiente", M::sincrono, E::ninguna));
    filas.push_back(fila_pendiente("fijar_bloqueo", M::asincrono, E::error_app, Bandera{"activar"},
                                   Texto{"mensaje"}));
    filas.push_back(fila_pendiente("login_quenlora", M::asincrono, E::error_app,
                                   RegistroSinLector{"textos", "TextosDeVuelta"},
                                   BanderaOpcional{"otraCuenta"}));
    filas.push_back(fila_pendiente("sesion_actual", M::asincrono, E::error_app));
    return filas;
}

} // namespace quenlora
