#include "app/comandos.hpp"

#include "acceso/comandos_acceso.hpp"
#include "caja/comandos_caja.hpp"
#include "espacio/comandos_espacio.hpp"
#include "nucleo/comandos_nucleo.hpp"

namespace quenlora {
namespace {

TablaDeComandos armar_tabla() {
    std::vector<Fila> tabla;
    for (auto* grupo : {filas_del_nucleo, filas_de_acceso, filas_del_espacio, filas_de_caja})
        for (auto& f : grupo())
            tabla.push_back(std::move(f));
    return TablaDeComandos(std::move(tabla));
}

} // namespace

const TablaDeComandos& tabla_de_comandos() {
    static const TablaDeComandos tabla = armar_tabla();
    return tabla;
}

bool despachar_comando(Llamada& llamada) {
    return tabla_de_comandos().despachar(llamada);
}

} // namespace quenlora
