#pragma once
// Many connections opened side by side from several threads and kept open, for load on the
// program's own sockets.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "apoyo/esperas.hpp"

namespace quenlora::prueba {

// Opens `hilos` × `por_hilo` connections with `abrir(i)` (i counts within a thread), from
// `hilos` threads at once; each connection lives until the avalanche is destroyed, which first
// waits for every thread to finish opening.
template <class Conexion> class Avalancha {
  public:
    Avalancha(int hilos, int por_hilo, std::function<std::unique_ptr<Conexion>(int)> abrir)
        : total_(hilos * por_hilo), conexiones_(static_cast<std::size_t>(hilos)) {
        for (int h = 0; h < hilos; ++h) {
            hilos_.emplace_back([this, h, por_hilo, abrir] {
                for (int i = 0; i < por_hilo; ++i) {
                    conexiones_[static_cast<std::size_t>(h)].push_back(abrir(i));
                    ++abiertas_;
                }
            });
        }
    }
    ~Avalancha() {
        for (auto& t : hilos_)
            t.join();
    }
    Avalancha(const Avalancha&) = delete;
    Avalancha& operator=(const Avalancha&) = delete;

    // Returns once half of the connections are open, with the rest still coming.
    void esperar_a_la_mitad() {
        esperar_a([this] { return abiertas_ >= total_ / 2; });
    }

  private:
    const int total_;
    std::atomic<int> abiertas_{0};
    std::vector<std::vector<std::unique_ptr<Conexion>>> conexiones_;
    std::vector<std::thread> hilos_;
};

} // namespace quenlora::prueba
