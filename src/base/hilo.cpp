/*
 * Runs a job on a new POSIX thread whose stack size the caller chooses, and blocks until the job
 * ends. The job and its name travel in an Encargo on the caller's stack, which stays valid because
 * the caller joins the thread before returning.
 */
#include "base/hilo.hpp"

#include <cstring>
#include <pthread.h>

namespace quenlora {
namespace {

struct Encargo {
    std::string nombre;
    std::function<void()> trabajo;
};

void* arrancar_hilo(void* dato) {
    auto* encargo = static_cast<Encargo*>(dato);
    ::pthread_setname_np(::pthread_self(), encargo->nombre.substr(0, 15).c_str());
    encargo->trabajo();
    return nullptr;
}

} // namespace

std::expected<void, std::string> ejecutar_en_hilo_con_pila(const std::string& nombre,
                                                           std::size_t pila,
                                                           std::function<void()> trabajo) {
    Encargo encargo{nombre, std::move(trabajo)};
    pthread_attr_t atributos;
    if (int e = ::pthread_attr_init(&atributos); e != 0) return std::unexpected(std::strerror(e));
    // A failure here, such as a size below the system minimum, skips thread creation and is
    // reported.
    int e = ::pthread_attr_setstacksize(&atributos, pila);
    pthread_t hilo;
    if (e == 0) e = ::pthread_create(&hilo, &atributos, arrancar_hilo, &encargo);
    ::pthread_attr_destroy(&atributos);
    if (e != 0) return std::unexpected(std::strerror(e));
    ::pthread_join(hilo, nullptr);
    return {};
}

} // namespace quenlora
