#pragma once
// The main thread as a back end runs it: the thread of the window event loop, which takes the
// work queued for it in order, and the one way to run work there and wait for its answer.

#include <expected>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <type_traits>

namespace quenlora {

namespace detalle {
template <class R> struct ConTexto { using tipo = std::expected<R, std::string>; };
template <class T> struct ConTexto<std::expected<T, std::string>> {
    using tipo = std::expected<T, std::string>;
};
} // namespace detalle

// An answer that can also be a failure's text: `std::expected<T, std::string>` as it is, any
// other type R as `std::expected<R, std::string>`.
template <class R> using ConTextoDeError = typename detalle::ConTexto<R>::tipo;

class HiloPrincipal {
  public:
    static constexpr std::string_view texto_cerrado = "la aplicación se está cerrando";

    virtual ~HiloPrincipal() = default;

    virtual bool es_este_hilo() const = 0;
    // Queues work for the main thread. Once the queue is closed, work is dropped unrun.
    virtual void publicar(std::move_only_function<void()> trabajo) = 0;

    // Runs `f` on the main thread and waits for its answer; in place when already there. When
    // the queue is closed and the work can no longer run, the answer is the error
    // `texto_cerrado` instead of a wait for ever.
    template <class F> auto ejecutar(F f) -> ConTextoDeError<std::invoke_result_t<F>> {
        using R = std::invoke_result_t<F>;
        using E = ConTextoDeError<R>;
        auto correr = [f = std::move(f)]() mutable -> E {
            if constexpr (std::is_void_v<R>) {
                f();
                return {};
            } else {
                return E(f());
            }
        };
        if (es_este_hilo()) return correr();
        std::packaged_task<E()> tarea(std::move(correr));
        auto futuro = tarea.get_future();
        // The task travels with the work: dropped unrun, it breaks its promise.
        publicar([t = std::move(tarea)]() mutable { t(); });
        try {
            return futuro.get();
        } catch (const std::future_error&) {
            return E(std::unexpect, std::string(texto_cerrado));
        }
    }
};

} // namespace quenlora
