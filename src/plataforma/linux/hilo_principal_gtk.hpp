#pragma once
// The main thread of the GTK program: the thread that runs the GLib main loop. Work from any
// thread is queued for it and runs there in the order it was queued.

#include <deque>
#include <expected>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace quenlora::escritorio {

template <class T> struct es_expected_con_texto : std::false_type {};
template <class T> struct es_expected_con_texto<std::expected<T, std::string>> : std::true_type {};

class HiloPrincipalGtk {
  public:
    // The calling thread becomes the main thread.
    HiloPrincipalGtk();
    ~HiloPrincipalGtk();
    HiloPrincipalGtk(const HiloPrincipalGtk&) = delete;
    HiloPrincipalGtk& operator=(const HiloPrincipalGtk&) = delete;

    bool es_este_hilo() const { return std::this_thread::get_id() == hilo_; }

    // Queues work for the main loop. Once the queue is closed, work is dropped unrun (a
    // waiting caller then gets an error instead of waiting for ever).
    void publicar(std::move_only_function<void()> trabajo);

    // Runs `f` on the main thread and waits for its answer, an `std::expected<T, std::string>`;
    // in place when already there. When the work can no longer run the answer is an error.
    template <class F> auto ejecutar(F f) -> std::invoke_result_t<F> {
        using R = std::invoke_result_t<F>;
        static_assert(es_expected_con_texto<R>::value);
        if (es_este_hilo()) return f();
        std::packaged_task<R()> tarea(std::move(f));
        auto futuro = tarea.get_future();
        publicar([t = std::move(tarea)]() mutable { t(); });
        try {
            return futuro.get();
        } catch (const std::future_error&) {
            return R(std::unexpect, std::string(texto_cerrado));
        }
    }

    // Runs what was queued before the call and stops taking work.
    void cerrar();
    // Runs everything queued now, on the calling (main) thread.
    void vaciar();

    static constexpr std::string_view texto_cerrado = "la aplicación se está cerrando";

  private:
    static int drenar(void* yo);

    std::thread::id hilo_;
    std::mutex m_;
    std::deque<std::move_only_function<void()>> cola_;
    bool programado_ = false;
    bool cerrado_ = false;
    unsigned fuente_ = 0;
};

} // namespace quenlora::escritorio
