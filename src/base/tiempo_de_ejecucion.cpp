#include "base/tiempo_de_ejecucion.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

#include <pthread.h>

namespace quenlora {
namespace {

void nombrar_hilo(const std::string& nombre) {
    // The system keeps at most 15 bytes of a thread's name.
    ::pthread_setname_np(::pthread_self(), nombre.substr(0, 15).c_str());
}

std::string texto_de(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "excepción desconocida";
    }
}

void avisar_fallo(const AlFallarUnaTarea& al_fallar, std::string_view hilo,
                  std::string_view texto) {
    if (al_fallar) {
        try {
            al_fallar(hilo, texto);
            return;
        } catch (...) { // NOLINT(bugprone-empty-catch)
            // Standard error below is the last place left to say it.
        }
    }
    std::fprintf(stderr, "una tarea de %.*s falló: %.*s\n", static_cast<int>(hilo.size()),
                 hilo.data(), static_cast<int>(texto.size()), texto.data());
}

// A failing task ends alone; the others and the program go on, and the failure is told.
void ejecutar(Tarea& tarea, std::string_view hilo, const AlFallarUnaTarea& al_fallar) {
    try {
        tarea();
    } catch (...) {
        avisar_fallo(al_fallar, hilo, texto_de(std::current_exception()));
    }
}

void unir_todos(std::vector<std::thread>& hilos) {
    for (auto& h : hilos) {
        if (!h.joinable()) continue;
        // A task that closes its own runtime cannot wait for its own thread.
        if (h.get_id() == std::this_thread::get_id())
            h.detach();
        else
            h.join();
    }
    hilos.clear();
}

} // namespace

std::size_t tope_de_tareas() {
    return std::clamp<std::size_t>(2 * std::size_t{std::thread::hardware_concurrency()}, 4, 16);
}

GrupoDeHilos::GrupoDeHilos(std::string nombre, std::size_t tope, AlFallarUnaTarea al_fallar)
    : nombre_(std::move(nombre)), tope_(std::max<std::size_t>(tope, 1)),
      al_fallar_(std::move(al_fallar)) {}

GrupoDeHilos::~GrupoDeHilos() {
    cerrar();
}

bool GrupoDeHilos::lanzar(Tarea tarea) {
    std::lock_guard l(m_);
    if (cerrando_) return false;
    cola_.push_back(std::move(tarea));
    // A queued task with no idle thread to take it starts one, up to the cap; past the cap it
    // waits for the first thread that comes free.
    if (cola_.size() > ociosos_ && hilos_.size() < tope_)
        hilos_.emplace_back([this] { bucle(); });
    else
        cv_.notify_one();
    return true;
}

void GrupoDeHilos::bucle() {
    nombrar_hilo(nombre_);
    std::unique_lock l(m_);
    for (;;) {
        ++ociosos_;
        quietud_.notify_all();
        cv_.wait(l, [&] { return !cola_.empty() || cerrando_; });
        --ociosos_;
        if (cola_.empty()) return;
        {
            Tarea tarea = std::move(cola_.front());
            cola_.pop_front();
            l.unlock();
            ejecutar(tarea, nombre_, al_fallar_);
        }
        l.lock();
    }
}

void GrupoDeHilos::cerrar() {
    std::vector<std::thread> hilos;
    {
        std::lock_guard l(m_);
        cerrando_ = true;
        hilos.swap(hilos_);
    }
    cv_.notify_all();
    unir_todos(hilos);
}

std::size_t GrupoDeHilos::hilos() const {
    std::lock_guard l(m_);
    return hilos_.size();
}

std::size_t GrupoDeHilos::en_cola() const {
    std::lock_guard l(m_);
    return cola_.size();
}

void GrupoDeHilos::esperar_quietud() const {
    std::unique_lock l(m_);
    quietud_.wait(l, [&] { return cola_.empty() && ociosos_ >= hilos_.size(); });
}

HilosPropios::HilosPropios(AlFallarUnaTarea al_fallar) : al_fallar_(std::move(al_fallar)) {}

HilosPropios::~HilosPropios() {
    cerrar();
}

bool HilosPropios::lanzar(std::string nombre, Tarea tarea) {
    std::vector<std::thread> acabados;
    {
        std::lock_guard l(m_);
        if (cerrando_) return false;
        // Threads whose task has ended are joined as new ones start, so that a program that
        // signs in many times keeps none of them.
        for (auto it = hilos_.begin(); it != hilos_.end();) {
            if (it->acabado->load()) {
                acabados.push_back(std::move(it->hilo));
                it = hilos_.erase(it);
            } else {
                ++it;
            }
        }
        auto acabado = std::make_shared<std::atomic<bool>>(false);
        std::thread hilo(
            [this, nombre = std::move(nombre), tarea = std::move(tarea), acabado]() mutable {
                nombrar_hilo(nombre);
                ejecutar(tarea, nombre, al_fallar_);
                tarea = nullptr;
                acabado->store(true);
            });
        hilos_.push_back({std::move(hilo), std::move(acabado)});
    }
    unir_todos(acabados);
    return true;
}

void HilosPropios::cerrar() {
    std::vector<std::thread> hilos;
    {
        std::lock_guard l(m_);
        cerrando_ = true;
        for (auto& h : hilos_)
            hilos.push_back(std::move(h.hilo));
        hilos_.clear();
    }
    unir_todos(hilos);
}

Temporizadores::Temporizadores(const RelojMonotono& reloj) : reloj_(reloj) {
    oyente_ = reloj_.al_saltar([this] {
        std::lock_guard l(m_);
        cv_.notify_all();
    });
    hilo_ = std::thread([this] { bucle(); });
}

Temporizadores::~Temporizadores() {
    cerrar();
}

Temporizadores::Id Temporizadores::programar(Instante cuando, Accion accion) {
    std::unique_lock l(m_);
    if (cerrando_) {
        l.unlock();
        accion(false);
        return 0;
    }
    Id id = siguiente_++;
    cola_.emplace(cuando, std::make_pair(id, std::move(accion)));
    cv_.notify_all();
    cambios_.notify_all();
    return id;
}

bool Temporizadores::cancelar(Id id) {
    // 0 is what `programar` answers once closed, after running the action: nothing to wait for.
    if (id == 0) return false;
    std::unique_lock l(m_);
    for (auto it = cola_.begin(); it != cola_.end(); ++it) {
        if (it->second.first == id) {
            cola_.erase(it);
            cambios_.notify_all();
            return true;
        }
    }
    if (std::this_thread::get_id() != hilo_.get_id())
        cambios_.wait(l, [&] { return en_curso_ != id; });
    return false;
}

void Temporizadores::bucle() {
    nombrar_hilo("temporizadores");
    std::unique_lock l(m_);
    auto ejecutar_primera = [&](bool vencido) {
        auto nodo = cola_.extract(cola_.begin());
        en_curso_ = nodo.mapped().first;
        cambios_.notify_all();
        l.unlock();
        nodo.mapped().second(vencido);
        nodo = {};
        l.lock();
        en_curso_ = 0;
        cambios_.notify_all();
    };
    while (!cerrando_) {
        if (!cola_.empty() && cola_.begin()->first <= reloj_.ahora()) {
            ejecutar_primera(true);
        } else if (!cola_.empty() && reloj_.sigue_el_tiempo_real()) {
            // A copy: the wait reads its deadline again after waking, when `cancelar` may
            // already have erased that timer.
            const Instante plazo = cola_.begin()->first;
            cv_.wait_until(l, plazo);
        } else {
            cv_.wait(l);
        }
    }
    while (!cola_.empty())
        ejecutar_primera(false);
}

void Temporizadores::cerrar() {
    {
        std::lock_guard l(m_);
        if (cerrando_ && !hilo_.joinable()) return;
        cerrando_ = true;
    }
    cv_.notify_all();
    cambios_.notify_all();
    reloj_.olvidar(oyente_);
    if (hilo_.joinable()) {
        if (hilo_.get_id() == std::this_thread::get_id())
            hilo_.detach();
        else
            hilo_.join();
    }
}

std::size_t Temporizadores::pendientes() const {
    std::lock_guard l(m_);
    return cola_.size();
}

void Temporizadores::esperar_pendientes(std::size_t n) const {
    std::unique_lock l(m_);
    cambios_.wait(l, [&] { return cola_.size() >= n || cerrando_; });
}

void Temporizadores::esperar_vencidas() const {
    std::unique_lock l(m_);
    cambios_.wait(l, [&] {
        return cerrando_ ||
               (en_curso_ == 0 && (cola_.empty() || cola_.begin()->first > reloj_.ahora()));
    });
}

// The blocking pool has no cap: each of its calls is awaited by a task or a thread that
// already counts against one, and a call may wait for a person (user verification).
TiempoDeEjecucion::TiempoDeEjecucion(const RelojMonotono& reloj, AlFallarUnaTarea al_fallar,
                                     std::size_t tope)
    : reloj_(reloj), al_fallar_(al_fallar), temporizadores_(reloj),
      tareas_("tareas", tope, al_fallar), propios_(al_fallar),
      bloqueo_("bloqueo", sin_tope, al_fallar) {}

TiempoDeEjecucion::~TiempoDeEjecucion() {
    cerrar();
}

bool TiempoDeEjecucion::lanzar(Tarea tarea) {
    return tareas_.lanzar(std::move(tarea));
}

bool TiempoDeEjecucion::en_hilo_propio(std::string nombre, Tarea tarea) {
    return propios_.lanzar(std::move(nombre), std::move(tarea));
}

GrupoDeHilos& TiempoDeEjecucion::trabajador_propio(std::string nombre) {
    std::lock_guard l(m_trabajadores_);
    auto& trabajador = trabajadores_.emplace_back(std::move(nombre), 1, al_fallar_);
    // It has no thread yet: closing it now only makes it refuse its tasks.
    if (trabajadores_cerrados_) trabajador.cerrar();
    return trabajador;
}

void TiempoDeEjecucion::tras(Duracion espera, Tarea tarea) {
    temporizadores_.programar(reloj_.ahora() + espera,
                              [this, t = std::move(tarea)](bool vencido) mutable {
                                  if (vencido) tareas_.lanzar(std::move(t));
                              });
}

bool TiempoDeEjecucion::dormir(Duracion espera) {
    std::mutex m;
    std::condition_variable cv;
    int estado = -1; // -1 waiting, 0 closed, 1 time reached
    temporizadores_.programar(reloj_.ahora() + espera, [&](bool vencido) {
        std::lock_guard l(m);
        estado = vencido ? 1 : 0;
        cv.notify_all();
    });
    std::unique_lock l(m);
    cv.wait(l, [&] { return estado >= 0; });
    return estado == 1;
}

void TiempoDeEjecucion::cerrar() {
    temporizadores_.cerrar();
    tareas_.cerrar();
    // Closed outside the lock: a task still running may ask for a worker meanwhile.
    std::vector<GrupoDeHilos*> trabajadores;
    {
        std::lock_guard l(m_trabajadores_);
        trabajadores_cerrados_ = true;
        for (auto& t : trabajadores_)
            trabajadores.push_back(&t);
    }
    for (auto* t : trabajadores)
        t->cerrar();
    propios_.cerrar();
    bloqueo_.cerrar();
}

} // namespace quenlora
