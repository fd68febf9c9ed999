#include "caja/comandos_caja.hpp"

namespace quenlora {

std::vector<Fila> filas_de_caja() {
    using namespace argumentos;
    using M = Modo;
    using E = FormaDeError;
    std::vector<Fila> filas;
    filas.push_back(fila_pendiente("abrir_cajon", M::sincrono, E::texto));
    filas.push_back(fila_pendiente("elegir_impresora", M::sincrono, E::texto,
                                   RegistroSinLector{"conexion", "ConexionImpresora"}));
    filas.push_back(fila_pendiente("entrar_quiosco", M::sincrono, E::texto));
    filas.push_back(fila_pendiente("estado_app", M::sincrono, E::texto));
    filas.push_back(
        fila_pendiente("fijar_columnas", M::sincrono, E::texto, EnteroPequeno{"columnas"}));
    filas.push_back(fila_pendiente("imprimir_documento", M::sincrono, E::texto,
                                   RegistroSinLector{"documento", "DocumentoImpresion"}));
    filas.push_back(fila_pendiente("listar_impresoras", M::sincrono, E::texto));
    filas.push_back(fila_pendiente("modo_tpv_estado", M::asincrono, E::ninguna));
    filas.push_back(
        fila_pendiente("modo_tpv_fijar", M::asincrono, E::error_app, Bandera{"activar"}));
    filas.push_back(
        fila_pendiente("quiosco_aplicar", M::sincrono, E::error_app, Bandera{"activo"}));
    filas.push_back(
        fila_pendiente("salir_modo_tpv", M::asincrono, E::error_app, Bandera{"desactivar"}));
    filas.push_back(fila_pendiente("salir_quiosco", M::sincrono, E::texto));
    return filas;
}

} // namespace quenlora
