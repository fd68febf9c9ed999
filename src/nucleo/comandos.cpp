#include "nucleo/comandos.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "contexto/concesiones.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

Resultado fallo_interno(FormaDeError forma, std::string detalle) {
    ErrorApp error = ErrorApp::interno(std::move(detalle));
    if (forma == FormaDeError::texto) return std::unexpected(Json(describir_error_app(error)));
    return std::unexpected(serializar_error_app(error));
}

namespace {

// Runs the call, unless the page's document that sent it is no longer its view's by now (the
// view committed another one, or closed while the call waited for its turn): that call is
// refused unrun, as the grants refuse a document they do not admit.
Resultado ejecutar(const Fila& fila, Llamada& llamada) {
    const std::uint64_t documento = llamada.documento.numero;
    if (documento != 0 && llamada.vista && !llamada.vista->documento().es_el_actual(documento))
        return std::unexpected(Json(concesiones::texto_de_rechazo(llamada.comando)));
    return fila.ejecutar(llamada);
}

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
                      propia.respuesta.enviar(a_tiempo ? ejecutar(fila, propia)
                                                       : fila.en_orden->vencida);
                  });
}

// The application's record of the commands running one call at a time.
std::shared_ptr<OrdenesEnCurso> ordenes_en_curso(Aplicacion& app) {
    app.estados().gestionar(std::make_shared<OrdenesEnCurso>());
    return app.estado<OrdenesEnCurso>();
}

// True when the call may run now; otherwise it was added to the running one's waiters, or
// refused.
bool empezar_sola(const Fila& fila, OrdenesEnCurso& ordenes, Llamada& llamada) {
    std::lock_guard l(ordenes.m);
    auto [it, nueva] = ordenes.en_curso.try_emplace(std::string(fila.nombre));
    if (nueva) {
        it->second.vista = llamada.vista.get();
        it->second.argumentos = llamada.argumentos;
        return true;
    }
    if (it->second.vista == llamada.vista.get() && it->second.argumentos == llamada.argumentos)
        it->second.esperando.push_back(std::move(llamada.respuesta));
    else
        llamada.respuesta.enviar(fallo_interno(fila.forma, fila.una_a_la_vez));
    return false;
}

// Ends a call: frees its command for the next call and gives the answer to the calls that
// waited for it too. Whatever way the task ends, the command is freed (a dropped task or a
// body that threw leaves every waiter's handle to reject its call).
class Terminar {
  public:
    Terminar(std::shared_ptr<OrdenesEnCurso> ordenes, std::string_view nombre, Respuesta respuesta)
        : ordenes_(std::move(ordenes)), nombre_(nombre), respuesta_(std::move(respuesta)) {}
    Terminar(Terminar&& o) noexcept = default;
    Terminar& operator=(Terminar&&) = delete;
    ~Terminar() { (void)soltar(); }

    void enviar(const Resultado& r) {
        for (auto& otra : soltar())
            otra.enviar(r);
        respuesta_.enviar(r);
    }

  private:
    std::vector<Respuesta> soltar() {
        auto ordenes = std::exchange(ordenes_, nullptr);
        if (!ordenes) return {};
        std::lock_guard l(ordenes->m);
        auto it = ordenes->en_curso.find(nombre_);
        if (it == ordenes->en_curso.end()) return {};
        auto esperando = std::move(it->second.esperando);
        ordenes->en_curso.erase(it);
        return esperando;
    }

    std::shared_ptr<OrdenesEnCurso> ordenes_;
    std::string_view nombre_;
    Respuesta respuesta_;
};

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
        propia.respuesta.enviar(ejecutar(*fila, propia));
        return true;
    }
    Aplicacion* app = llamada.aplicacion;
    if (fila->en_orden && app != nullptr) {
        poner_en_orden(*fila, *app, std::move(llamada));
        return true;
    }
    std::shared_ptr<OrdenesEnCurso> ordenes;
    if (app != nullptr && !fila->una_a_la_vez.empty()) {
        ordenes = ordenes_en_curso(*app);
        if (!empezar_sola(*fila, *ordenes, llamada)) return true;
    }
    // A task that the runtime refuses (it is closing) is dropped, and its reply handle
    // rejects the call on the way out (and the calls that waited for it, as it ends).
    Terminar terminar(std::move(ordenes), fila->nombre, std::move(llamada.respuesta));
    Tarea tarea = [fila, propia = std::move(llamada), terminar = std::move(terminar)]() mutable {
        terminar.enviar(ejecutar(*fila, propia));
    };
    if (app == nullptr) return true;
    if (fila->espera_larga)
        app->tiempo_de_ejecucion().en_hilo_propio(std::string(fila->nombre), std::move(tarea));
    else
        app->tiempo_de_ejecucion().lanzar(std::move(tarea));
    return true;
}

} // namespace quenlora
