#pragma once
// A secret store that reads a few entries ahead, on a thread of its own, while the program
// starts: the first screen's question (is the lock on, is someone signed in) then finds its
// answers ready instead of waiting for the store's first connection.
//
// Each early answer is given once, to the first read of its entry; later reads go to the store.
// A write or deletion of the entry through this store drops its early answer, so no read
// answers a value older than this store's own last change of that entry.

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "plataforma/credenciales.hpp"

namespace quenlora {

class CredencialesAdelantadas final : public Credenciales {
  public:
    explicit CredencialesAdelantadas(std::unique_ptr<Credenciales> almacen);
    // Waits for the reads ahead still running.
    ~CredencialesAdelantadas() override;
    CredencialesAdelantadas(const CredencialesAdelantadas&) = delete;
    CredencialesAdelantadas& operator=(const CredencialesAdelantadas&) = delete;

    std::expected<std::optional<std::string>, std::string> leer(std::string_view servicio,
                                                                std::string_view entrada) override;
    std::expected<void, std::string> guardar(std::string_view servicio, std::string_view entrada,
                                             std::string_view valor) override;
    std::expected<void, std::string> borrar(std::string_view servicio,
                                            std::string_view entrada) override;
    // Starts reading these entries now, in this order, on a thread of its own. An entry whose
    // early answer is still waiting to be taken is not read again.
    void leer_de_antemano(std::string_view servicio, std::vector<std::string> entradas);

  private:
    using Lectura = std::expected<std::optional<std::string>, std::string>;
    using Clave = std::pair<std::string, std::string>;

    // Takes the entry's early answer out, if one is waiting.
    std::optional<std::shared_future<Lectura>> tomar(std::string_view servicio,
                                                     std::string_view entrada);

    std::unique_ptr<Credenciales> almacen_;
    std::mutex m_;
    std::map<Clave, std::shared_future<Lectura>> adelantadas_;
    std::vector<std::thread> hilos_;
};

} // namespace quenlora
