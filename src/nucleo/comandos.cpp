#include "nucleo/comandos.hpp"

#include <algorithm>

#include "acceso/comandos_acceso.hpp"
#include "caja/comandos_caja.hpp"
#include "espacio/comandos_espacio.hpp"
#include "nucleo/comandos_nucleo.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {
namespace {

constexpr std::size_t nombre_mas_corto = 10;
constexpr std::size_t nombre_mas_largo = 23;

std::vector<Fila> armar_tabla() {
    std::vector<Fila> tabla;
    std::vector<std::vector<Fila>> grupos;
    grupos.push_back(filas_del_nucleo());
    grupos.push_back(filas_de_acceso());
    grupos.push_back(filas_del_espacio());
    grupos.push_back(filas_de_caja());
    for (auto& grupo : grupos)
        for (auto& f : grupo)
            tabla.push_back(std::move(f));
    std::sort(tabla.begin(), tabla.end(),
              [](const Fila& a, const Fila& b) { return a.nombre < b.nombre; });
    return tabla;
}

} // namespace

Resultado fallo_interno(FormaDeError forma, std::string detalle) {
    ErrorApp error = ErrorApp::interno(std::move(detalle));
    if (forma == FormaDeError::texto) return std::unexpected(Json(describir_error_app(error)));
    return std::unexpected(serializar_error_app(error));
}

const std::vector<Fila>& tabla_de_comandos() {
    static const std::vector<Fila> tabla = armar_tabla();
    return tabla;
}

const Fila* buscar_comando(std::string_view nombre) {
    if (nombre.size() < nombre_mas_corto || nombre.size() > nombre_mas_largo) return nullptr;
    const auto& tabla = tabla_de_comandos();
    auto it = std::lower_bound(tabla.begin(), tabla.end(), nombre,
                               [](const Fila& f, std::string_view n) { return f.nombre < n; });
    if (it == tabla.end() || it->nombre != nombre) return nullptr;
    return &*it;
}

bool despachar_comando(Llamada& llamada) {
    const Fila* fila = buscar_comando(llamada.comando);
    if (fila == nullptr) return false;
    if (fila->modo == Modo::sincrono) {
        Llamada propia = std::move(llamada);
        propia.respuesta.enviar(fila->ejecutar(propia));
        return true;
    }
    // A task that the runtime refuses (it is closing) is dropped, and its reply handle
    // rejects the call on the way out.
    Aplicacion* app = llamada.aplicacion;
    Tarea tarea = [fila, propia = std::move(llamada)]() mutable {
        propia.respuesta.enviar(fila->ejecutar(propia));
    };
    if (app != nullptr) app->tiempo_de_ejecucion().lanzar(std::move(tarea));
    return true;
}

} // namespace quenlora
