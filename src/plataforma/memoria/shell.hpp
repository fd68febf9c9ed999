#pragma once
// The shell double: records what start-up handed it, builds an `AplicacionEnMemoria`, and
// runs until an exit is requested. A test runs `arrancar` on a thread of its own and plays
// the person and later starts against the application.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "plataforma/memoria/aplicacion.hpp"
#include "plataforma/shell.hpp"

namespace quenlora::memoria {

class ShellEnMemoria final : public Shell {
  public:
    explicit ShellEnMemoria(Carpetas carpetas = {}) : carpetas_(std::move(carpetas)) {}

    std::expected<void, std::string> construir_contexto() override;
    std::expected<Construccion, std::string> construir(Montaje montaje) override;
    std::expected<int, std::string> ejecutar() override;

    // --- What the test sets before start-up ---
    // The context builder; by default it succeeds. It may throw, as a builder that panics.
    std::function<std::expected<void, std::string>()> al_construir_contexto;
    std::optional<std::string> fallo_al_construir;      // `construir` fails with this text
    bool otra_instancia_en_marcha = false;              // `construir` hands over
    std::optional<std::string> fallo_ventana_principal; // `ejecutar` cannot create "main"
    bool sin_ventana_principal = false;                 // no window "main" is configured
    // Called on the main thread right before the set-up step, with the application.
    std::function<void(AplicacionEnMemoria&)> antes_de_preparar;

    // --- What the test reads ---
    // The managed state types at the moment the application was built.
    std::vector<std::type_index> estados_al_construir() const;
    // Stack size and name of the thread the context was built on.
    std::size_t pila_del_contexto() const;
    std::string hilo_del_contexto() const;
    bool contexto_en_otro_hilo() const;
    // Blocks until the set-up step has run; null when start-up ended before.
    AplicacionEnMemoria* esperar_preparada();
    AplicacionEnMemoria* aplicacion();
    // A later start of the program: its arguments and directory go to the running instance's
    // handler on the main thread; returns once it has run.
    void segunda_instancia(std::vector<std::string> argumentos, std::string directorio);
    // Unblocks `esperar_preparada` when start-up ended without reaching the set-up step.
    void terminado();

  private:
    Carpetas carpetas_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::optional<Montaje> montaje_;
    std::vector<std::type_index> estados_al_construir_;
    std::unique_ptr<AplicacionEnMemoria> app_;
    std::size_t pila_ = 0;
    std::string nombre_hilo_;
    bool preparada_ = false;
    bool terminado_ = false;
    std::thread::id hilo_contexto_, hilo_construccion_;
};

} // namespace quenlora::memoria
