/*
 * Builds two command tables, each once on first use and kept for the life of the process: one from
 * the rows of the core and the access, space and till subsystems, the other from those same rows
 * plus the shell's plugin rows. `despachar_comando` routes every call through the second table.
 */
#include "app/comandos.hpp"

#include "acceso/comandos_acceso.hpp"
#include "caja/comandos_caja.hpp"
#include "espacio/comandos_espacio.hpp"
#include "nucleo/comandos_nucleo.hpp"
#include "nucleo/complementos.hpp"

namespace quenlora {
namespace {

std::vector<Fila> filas_propias() {
    std::vector<Fila> filas;
    // The groups are read in a fixed order (core, access, space, till), and each group function
    // runs again on every call, so its rows can be moved out of the vector it returns.
    for (auto* grupo : {filas_del_nucleo, filas_de_acceso, filas_del_espacio, filas_de_caja})
        for (auto& f : grupo())
            filas.push_back(std::move(f));
    return filas;
}

} // namespace

const TablaDeComandos& tabla_de_comandos() {
    static const TablaDeComandos tabla(filas_propias());
    return tabla;
}

const TablaDeComandos& tabla_con_complementos() {
    // The lambda runs once, under the thread-safe initialisation of a function-local static, and
    // calls `filas_propias` a second time rather than copying the other table.
    static const TablaDeComandos tabla = [] {
        auto filas = filas_propias();
        for (auto& f : filas_de_complementos())
            filas.push_back(std::move(f));
        return TablaDeComandos(std::move(filas));
    }();
    return tabla;
}

bool despachar_comando(Llamada& llamada) {
    return tabla_con_complementos().despachar(llamada);
}

} // namespace quenlora
