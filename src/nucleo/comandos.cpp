#include "nucleo/comandos.hpp"

#include <algorithm>

#include "plataforma/aplicacion.hpp"

namespace quenlora {

Resultado fallo_interno(FormaDeError forma, std::string detalle) {
    ErrorApp error = ErrorApp::interno(std::move(detalle));
    if (forma == FormaDeError::texto) return std::unexpected(Json(describir_error_app(error)));
    return std::unexpected(serializar_error_app(error));
}

namespace {

// The call's time limit counts from now, when the page made it, not from when its turn comes:
// it bounds how long the page waits for an answer, its time in the line included.
void poner_en_orden(const Fila& fila, Aplicacion& app, Llamada llamada) {
    const EnOrden& orden = *fila.en_orden;
    auto turnos = orden.turnos(llamada);
    if (!turnos) {
        llamada.respuesta.enviar(fallo_interno(fila.forma, "la orden " + std::string(fila.nombre) +
                                                               " no tiene su fila de turnos"));
        return;
    }
    auto& tiempo = app.tiempo_de_ejecucion();
    turnos->poner(tiempo, tiempo.reloj().ahora() + orden.limite,
                  [&fila, propia = std::move(llamada)](bool a_tiempo) mutable {
                      propia.respuesta.enviar(a_tiempo ? fila.ejecutar(propia)
                                                       : fila.en_orden->vencida);
                  });
}

} // namespace

TablaDeComandos::TablaDeComandos(std::vector<Fila> filas) : filas_(std::move(filas)) {
    std::sort(filas_.begin(), filas_.end(),
              [](const Fila& a, const Fila& b) { return a.nombre < b.nombre; });
}

const Fila* TablaDeComandos::buscar(std::string_view nombre) const {
    auto it = std::lower_bound(filas_.begin(), filas_.end(), nombre,
                               [](const Fila& f, std::string_view n) { return f.nombre < n; });
    if (it == filas_.end() || it->nombre != nombre) return nullptr;
    return &*it;
}

bool TablaDeComandos::despachar(Llamada& llamada) const {
    const Fila* fila = buscar(llamada.comando);
    if (fila == nullptr) return false;
    if (fila->modo == Modo::sincrono) {
        Llamada propia = std::move(llamada);
        propia.respuesta.enviar(fila->ejecutar(propia));
        return true;
    }
    // A task that the runtime refuses (it is closing) is dropped, and its reply handle
    // rejects the call on the way out.
    Aplicacion* app = llamada.aplicacion;
    if (fila->en_orden && app != nullptr) {
        poner_en_orden(*fila, *app, std::move(llamada));
        return true;
    }
    Tarea tarea = [fila, propia = std::move(llamada)]() mutable {
        propia.respuesta.enviar(fila->ejecutar(propia));
    };
    if (app == nullptr) return true;
    if (fila->espera_larga)
        app->tiempo_de_ejecucion().en_hilo_propio(std::string(fila->nombre), std::move(tarea));
    else
        app->tiempo_de_ejecucion().lanzar(std::move(tarea));
    return true;
}

} // namespace quenlora
