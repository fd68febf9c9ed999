#pragma once
// Waiting for an operation of WebKit that answers later, through a callback on the main
// thread. The wait blocks, so it never runs on the main thread: there the answer could not
// come, and running the main loop meanwhile would handle window and page events in the middle
// of whatever the main thread was doing. Callers run on a task or a thread of their own.

#include <cassert>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "plataforma/linux/hilo_principal_gtk.hpp"
#include "plataforma/vista_web.hpp"

namespace quenlora::escritorio {

// Starts `empezar` on the main thread, which calls its argument once with the answer, and
// waits for that answer. On the main thread: a failed assertion in a debug build, an error
// without starting anything otherwise.
template <class T>
std::expected<T, std::string>
esperar_asincrono(HiloPrincipalGtk& hilo,
                  std::function<void(std::function<void(std::expected<T, std::string>)>)> empezar) {
    const bool en_el_principal = hilo.es_este_hilo();
    assert(!en_el_principal && "no se puede esperar al navegador desde el hilo principal");
    if (en_el_principal) return std::unexpected(std::string(texto_espera_en_hilo_principal));
    auto promesa = std::make_shared<std::promise<std::expected<T, std::string>>>();
    auto futuro = promesa->get_future();
    // Only the work holds the promise: when it is dropped unrun, or WebKit drops the callback,
    // the promise breaks and the wait ends.
    std::function<void(std::expected<T, std::string>)> al_terminar =
        [promesa = std::move(promesa)](std::expected<T, std::string> r) {
            promesa->set_value(std::move(r));
        };
    hilo.publicar([empezar = std::move(empezar), al_terminar = std::move(al_terminar)]() mutable {
        empezar(std::move(al_terminar));
    });
    try {
        return futuro.get();
    } catch (const std::future_error&) {
        return std::unexpected(std::string(HiloPrincipalGtk::texto_cerrado));
    }
}

} // namespace quenlora::escritorio
