/*
 * Keeps the application's registry of windows and web views, its event listeners, its icon and its
 * dispatcher, all under one mutex. Creation runs on the main thread and is refused when the label
 * is taken. Retiring moves entries to holding lists, and soltar_retiradas empties those outside
 * the lock because their destructors talk to the platform. Events reach pages through entregar and
 * in-process listeners through avisar. Listeners and the dispatcher are copied under the lock and
 * called outside it, so a callback can use the application again.
 */
#include "plataforma/aplicacion.hpp"

#include <algorithm>

namespace quenlora {

Aplicacion::Aplicacion(PartesDeLaPlataforma partes, EstadosGestionados estados)
    : estados_(std::move(estados)), partes_(std::move(partes)), icono_(partes_.icono),
      tiempo_(std::make_unique<TiempoDeEjecucion>(*partes_.reloj_monotono,
                                                  partes_.al_fallar_una_tarea)) {}

// Runs in the destructor body, so the runtime is closed before any member is destroyed.
Aplicacion::~Aplicacion() {
    tiempo_->cerrar();
}

std::shared_ptr<Ventana> Aplicacion::ventana(std::string_view etiqueta) const {
    std::lock_guard l(m_);
    auto it = ventanas_.find(etiqueta);
    return it == ventanas_.end() ? nullptr : it->second;
}

std::shared_ptr<VistaWeb> Aplicacion::vista(std::string_view etiqueta) const {
    std::lock_guard l(m_);
    // Linear search, and the first view with that label wins.
    for (const auto& v : vistas_)
        if (v->etiqueta() == etiqueta) return v;
    return nullptr;
}

std::vector<std::shared_ptr<VistaWeb>> Aplicacion::vistas() const {
    std::lock_guard l(m_);
    // Returns a copy, so callers can iterate without holding the lock.
    return vistas_;
}

bool Aplicacion::etiqueta_ocupada(std::string_view etiqueta) const {
    // A label is taken when a window or a view uses it; each lookup locks on its own.
    return ventana(etiqueta) || vista(etiqueta);
}

std::expected<std::shared_ptr<Ventana>, std::string>
Aplicacion::crear_ventana(DescripcionVentana descripcion) {
    // Blocks until the main thread has run the task; the label check and the opening happen inside
    // that single task.
    return en_hilo_principal_y_esperar(
        [&]() -> std::expected<std::shared_ptr<Ventana>, std::string> {
            if (etiqueta_ocupada(descripcion.etiqueta))
                return std::unexpected("ya existe una ventana " + descripcion.etiqueta);
            return abrir_ventana(std::move(descripcion));
        });
}

std::expected<std::shared_ptr<VistaWeb>, std::string>
Aplicacion::crear_vista(Ventana& madre, DescripcionVista descripcion) {
    return en_hilo_principal_y_esperar(
        [&]() -> std::expected<std::shared_ptr<VistaWeb>, std::string> {
            auto ventana = this->ventana(madre.etiqueta());
            // Compares identity, not just the label, so a different window reopened under the same
            // label counts as gone.
            if (ventana.get() != &madre)
                return std::unexpected(std::string("la ventana ya no existe"));
            if (vista(descripcion.etiqueta))
                return std::unexpected("ya existe una vista " + descripcion.etiqueta);
            return abrir_vista(ventana, std::move(descripcion));
        });
}

void Aplicacion::registrar(std::shared_ptr<Ventana> ventana) {
    std::lock_guard l(m_);
    auto etiqueta = ventana->etiqueta();
    // A second window under the same label replaces the first in the map.
    ventanas_[std::move(etiqueta)] = std::move(ventana);
}

void Aplicacion::registrar(std::shared_ptr<VistaWeb> vista) {
    std::lock_guard l(m_);
    vistas_.push_back(std::move(vista));
}

void Aplicacion::retirar(const Ventana& ventana) {
    std::lock_guard l(m_);
    auto it = ventanas_.find(ventana.etiqueta());
    // Only the registered object is retired, so a stale window whose label now belongs to another
    // window changes nothing.
    if (it == ventanas_.end() || it->second.get() != &ventana) return;
    // Kept alive in the holding list rather than destroyed while the lock is held.
    ventanas_retiradas_.push_back(it->second);
    ventanas_.erase(it);
    // The window's views are retired with it, matched by window label.
    std::erase_if(vistas_, [&](const std::shared_ptr<VistaWeb>& v) {
        if (v->etiqueta_de_ventana() != ventana.etiqueta()) return false;
        vistas_retiradas_.push_back(v);
        return true;
    });
}

void Aplicacion::retirar(const VistaWeb& vista) {
    std::lock_guard l(m_);
    std::erase_if(vistas_, [&](const std::shared_ptr<VistaWeb>& v) {
        if (v.get() != &vista) return false;
        vistas_retiradas_.push_back(v);
        return true;
    });
}

void Aplicacion::soltar_retiradas() {
    std::vector<std::shared_ptr<VistaWeb>> vistas;
    std::vector<std::shared_ptr<Ventana>> ventanas;
    {
        std::lock_guard l(m_);
        vistas.swap(vistas_retiradas_);
        ventanas.swap(ventanas_retiradas_);
    }
    // Released on leaving, outside the lock: their destructors talk to the platform.
}

// Calls destruir on a copy of the windows without holding the lock, then swaps every list out. All
// entries are released when the locals leave scope, after the lock is gone.
void Aplicacion::destruir_ventanas() {
    std::vector<std::shared_ptr<Ventana>> ventanas;
    {
        std::lock_guard l(m_);
        for (auto& [_, v] : ventanas_)
            ventanas.push_back(v);
    }
    for (auto& v : ventanas)
        (void)v->destruir();
    ventanas.clear();
    // Released outside the lock.
    std::vector<std::shared_ptr<VistaWeb>> vistas, vistas_retiradas;
    std::vector<std::shared_ptr<Ventana>> retiradas;
    std::map<std::string, std::shared_ptr<Ventana>, std::less<>> restantes;
    {
        std::lock_guard l(m_);
        vistas.swap(vistas_);
        vistas_retiradas.swap(vistas_retiradas_);
        retiradas.swap(ventanas_retiradas_);
        restantes.swap(ventanas_);
    }
}

Aplicacion::Hecho Aplicacion::emitir(std::string_view evento, const Json& carga) {
    // If delivery to pages fails, the error returns at once and in-process listeners are not told.
    if (auto h = entregar(std::nullopt, evento, carga); !h) return h;
    avisar(evento, carga);
    return {};
}

Aplicacion::Hecho Aplicacion::emitir_a(std::string_view etiqueta, std::string_view evento,
                                       const Json& carga) {
    // Reaches only the labelled target; in-process listeners are not notified.
    return entregar(std::string(etiqueta), evento, carga);
}

void Aplicacion::escuchar(std::string evento, std::function<void(const Json&)> oyente) {
    std::lock_guard l(m_);
    // Several listeners may share one event name.
    oyentes_.emplace(std::move(evento), std::move(oyente));
}

void Aplicacion::anunciar(std::string_view evento, const Json& carga) {
    // The platform hook runs before the in-process listeners.
    al_anunciar(evento, carga);
    avisar(evento, carga);
}

void Aplicacion::avisar(std::string_view evento, const Json& carga) {
    std::vector<std::function<void(const Json&)>> oyentes;
    {
        std::lock_guard l(m_);
        auto [desde, hasta] = oyentes_.equal_range(std::string(evento));
        for (auto it = desde; it != hasta; ++it)
            oyentes.push_back(it->second);
    }
    // Outside the lock: a listener may use the application.
    for (auto& o : oyentes)
        o(carga);
}

void Aplicacion::en_hilo_principal(std::move_only_function<void()> trabajo) {
    // Posts without waiting; the work runs later on the platform's main thread.
    partes_.hilo->publicar(std::move(trabajo));
}

bool Aplicacion::es_hilo_principal() const {
    return partes_.hilo->es_este_hilo();
}

std::optional<Icono> Aplicacion::icono_predeterminado() const {
    std::lock_guard l(m_);
    // Read under the lock because fijar_icono may run on another thread.
    return icono_;
}

void Aplicacion::fijar_icono(std::optional<Icono> icono) {
    std::lock_guard l(m_);
    icono_ = std::move(icono);
}

void Aplicacion::fijar_despachador(Despachador despachador) {
    std::lock_guard l(m_);
    despachador_ = std::move(despachador);
}

bool Aplicacion::despachar(Llamada& llamada) const {
    Despachador despachador;
    {
        std::lock_guard l(m_);
        // Copied under the lock and run outside it, so replacing the dispatcher mid-call leaves
        // this copy intact and a command may use the application.
        despachador = despachador_;
    }
    // False when no dispatcher is set; the bridge then rejects the call as an unknown command.
    return despachador && despachador(llamada);
}

} // namespace quenlora
