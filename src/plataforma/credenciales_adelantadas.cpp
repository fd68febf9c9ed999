/*
 * Wraps another secret store and can read chosen entries early, on background threads, keeping
 * each answer as a shared future keyed by service and entry. A later leer takes that future out
 * and waits on it. guardar and borrar take it out unused before they pass the change on. One mutex
 * guards the map and the thread list, and the destructor joins every thread, so the wrapped store
 * outlives its early reads.
 */
#include "plataforma/credenciales_adelantadas.hpp"

#include <exception>

namespace quenlora {

CredencialesAdelantadas::CredencialesAdelantadas(std::unique_ptr<Credenciales> almacen)
    : almacen_(std::move(almacen)) {}

// Joining here keeps almacen_ and this alive for the threads, which capture this.
CredencialesAdelantadas::~CredencialesAdelantadas() {
    for (auto& h : hilos_)
        h.join();
}

std::optional<std::shared_future<CredencialesAdelantadas::Lectura>>
CredencialesAdelantadas::tomar(std::string_view servicio, std::string_view entrada) {
    std::lock_guard l(m_);
    auto e = adelantadas_.find(Clave{servicio, entrada});
    if (e == adelantadas_.end()) return std::nullopt;
    // Moved out and erased under the lock, so only one caller ever gets this answer; its get()
    // then waits outside the lock.
    auto futura = std::move(e->second);
    adelantadas_.erase(e);
    return futura;
}

std::expected<std::optional<std::string>, std::string>
CredencialesAdelantadas::leer(std::string_view servicio, std::string_view entrada) {
    // Still on its way, the early read is nearer its answer than a new one would be.
    if (auto adelantada = tomar(servicio, entrada)) return adelantada->get();
    return almacen_->leer(servicio, entrada);
}

std::expected<void, std::string> CredencialesAdelantadas::guardar(std::string_view servicio,
                                                                  std::string_view entrada,
                                                                  std::string_view valor) {
    // Dropped before the change, so that no read after it can take the value before it.
    (void)tomar(servicio, entrada);
    return almacen_->guardar(servicio, entrada, valor);
}

std::expected<void, std::string> CredencialesAdelantadas::borrar(std::string_view servicio,
                                                                 std::string_view entrada) {
    (void)tomar(servicio, entrada);
    return almacen_->borrar(servicio, entrada);
}

void CredencialesAdelantadas::leer_de_antemano(std::string_view servicio,
                                               std::vector<std::string> entradas) {
    std::vector<std::pair<std::string, std::promise<Lectura>>> pedidas;
    {
        std::lock_guard l(m_);
        for (auto& entrada : entradas) {
            // The key copies entrada before entrada is moved into pedidas below.
            Clave clave{std::string(servicio), entrada};
            if (adelantadas_.contains(clave)) continue;
            std::promise<Lectura> promesa;
            adelantadas_.emplace(std::move(clave), promesa.get_future().share());
            pedidas.emplace_back(std::move(entrada), std::move(promesa));
        }
        // When every entry was already waiting, no thread is started.
        if (pedidas.empty()) return;
        hilos_.emplace_back(
            [this, servicio = std::string(servicio), pedidas = std::move(pedidas)]() mutable {
                for (auto& [entrada, promesa] : pedidas) {
                    // Whatever the store does on a read, the one who takes this answer sees it.
                    try {
                        promesa.set_value(almacen_->leer(servicio, entrada));
                    } catch (...) {
                        // get() on the taken future rethrows this to the caller of leer.
                        promesa.set_exception(std::current_exception());
                    }
                }
            });
    }
}

} // namespace quenlora
