#pragma once
// One row of the command table: the name, whether the body runs on the main thread or as a
// task, the form of its errors, its arguments in reading order, and the body. A row reads
// every argument first and runs nothing of the body when one cannot be read.

#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/reloj.hpp"
#include "base/turnos.hpp"
#include "nucleo/argumentos.hpp"
#include "nucleo/error.hpp"
#include "plataforma/llamada.hpp"

namespace quenlora {

enum class Modo : std::uint8_t {
    sincrono,  // on the main thread, inside the dispatcher call
    asincrono, // as a task of the runtime
};

enum class FormaDeError : std::uint8_t {
    error_app, // an ErrorApp object
    texto,     // a Spanish sentence as a JSON string
    ninguna,   // the body never fails
};

// Asynchronous rows whose calls must reach something outside in the order the page made them
// share one line of turns, a managed state, which runs them on a worker of its own rather than
// the pool's. A call waits in it at most `limite` from when it was made; one still waiting then
// is answered with `vencida` and never runs.
struct EnOrden {
    std::function<std::shared_ptr<Turnos>(const Llamada&)> turnos;
    RelojMonotono::Duracion limite{};
    Resultado vencida;
};

struct Fila {
    std::string_view nombre;
    Modo modo = Modo::sincrono;
    FormaDeError forma = FormaDeError::ninguna;
    std::vector<argumentos::Descripcion> argumentos;
    std::function<Resultado(Llamada&)> ejecutar;
    // An asynchronous body that waits minutes for something outside the program (the browser
    // at sign-in, a person at a verification prompt) runs on a thread of its own, so that it
    // holds no worker of the pool.
    bool espera_larga = false;
    std::optional<EnOrden> en_orden;
    // Not empty for a command of which one call at a time may run (one that opens a prompt):
    // while it runs, the same call again from the same page waits for its answer, and any
    // other call of the command is refused with this text.
    std::string una_a_la_vez{};
};

inline Fila de_espera_larga(Fila f) {
    f.espera_larga = true;
    return f;
}

// Puts the calls of an asynchronous row in the line of the managed state `T` (a `Turnos`).
template <class T> Fila en_orden(Fila f, RelojMonotono::Duracion limite, Resultado vencida) {
    f.en_orden = EnOrden{[](const Llamada& ll) -> std::shared_ptr<Turnos> {
                             return ll.aplicacion ? ll.aplicacion->estado<T>() : nullptr;
                         },
                         limite, std::move(vencida)};
    return f;
}

// A long wait of which one call at a time runs, refusing others with `rechazo`: a page that
// calls again and again holds no more than one thread and opens no more than one prompt.
inline Fila de_una_en_una(Fila f, std::string rechazo) {
    f.espera_larga = true;
    f.una_a_la_vez = std::move(rechazo);
    return f;
}

// A body's answer as the page receives it.
inline Resultado a_resultado(Resultado r) {
    return r;
}
inline Resultado a_resultado(Json v) {
    return v;
}
inline Resultado a_resultado(const std::expected<Json, ErrorApp>& r) {
    if (r) return *r;
    return std::unexpected(serializar_error_app(r.error()));
}
inline Resultado a_resultado(const std::expected<Json, std::string>& r) {
    if (r) return *r;
    return std::unexpected(Json(r.error()));
}
inline Resultado a_resultado(const std::expected<void, ErrorApp>& r) {
    if (r) return Json(nullptr);
    return std::unexpected(serializar_error_app(r.error()));
}
inline Resultado a_resultado(const std::expected<void, std::string>& r) {
    if (r) return Json(nullptr);
    return std::unexpected(Json(r.error()));
}

// An internal failure in the row's error form.
Resultado fallo_interno(FormaDeError forma, std::string detalle);

namespace detalle {

template <class Cuerpo, class Leidos>
Resultado leer_y_ejecutar(Llamada& ll, std::string_view, const Cuerpo& cuerpo, Leidos leidos) {
    return a_resultado(
        std::apply([&](auto&&... v) { return cuerpo(ll, std::forward<decltype(v)>(v)...); },
                   std::move(leidos)));
}

template <class Cuerpo, class Leidos, class A, class... Resto>
Resultado leer_y_ejecutar(Llamada& ll, std::string_view nombre, const Cuerpo& cuerpo, Leidos leidos,
                          const A& a, const Resto&... resto) {
    auto v = a.leer(ll, nombre);
    if (!v) return std::unexpected(Json(v.error()));
    return leer_y_ejecutar(ll, nombre, cuerpo,
                           std::tuple_cat(std::move(leidos), std::make_tuple(std::move(*v))),
                           resto...);
}

} // namespace detalle

// Builds a row. `cuerpo` receives the call and the values of `args` in order, and answers a
// JSON value or an `std::expected` of JSON (or void) with an ErrorApp or a text.
template <class Cuerpo, class... Args>
Fila fila(std::string_view nombre, Modo modo, FormaDeError forma, Cuerpo cuerpo, Args... args) {
    Fila f{nombre, modo, forma, {}, {}, false, std::nullopt};
    (
        [&] {
            if constexpr (requires { args.describir(); }) f.argumentos.push_back(args.describir());
        }(),
        ...);
    f.ejecutar = [nombre, forma, cuerpo, args...](Llamada& ll) -> Resultado {
        // JSON readers and the standard library throw; nothing may cross the bridge.
        try {
            return detalle::leer_y_ejecutar(ll, nombre, cuerpo, std::tuple<>{}, args...);
        } catch (const std::exception& e) {
            return fallo_interno(forma, e.what());
        }
    };
    return f;
}

} // namespace quenlora
