#pragma once
// What the program knows about the signed-in person while it runs.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

#include "base/json.hpp"
#include "base/protegido.hpp"
#include "base/reloj.hpp"
#include "base/senales.hpp"
#include "nucleo/error.hpp"

namespace quenlora {

struct Persona {
    std::string email;
    std::optional<std::string> nombre;
    bool operator==(const Persona&) const = default;
};

// The signed-in state. The refresh token is never kept in memory.
struct Acceso {
    Persona persona;
    std::string access_token;
    RelojMonotono::Instante caduca{};
};

// The answer of the page's first `sesion_actual`, worked out while the program starts (none
// when the work threw), with the session's epoch and lock state from before the work.
struct RespuestaAdelantada {
    std::optional<std::expected<Json, ErrorApp>> respuesta;
    std::uint64_t epoca = 0;
    bool desbloqueada = false;
};

// When a renewal was refused for this computer's clock: the time by that clock and by the
// runtime's, and the session's epoch then.
struct RelojRechazado {
    std::chrono::system_clock::time_point pared;
    RelojMonotono::Instante monotono;
    std::uint64_t epoca = 0;
};

// Managed state, registered first at start-up, empty.
struct Sesion {
    // Held only to copy or replace the state, never across a request, the credential store
    // or a verification.
    Protegido<std::optional<Acceso>> acceso;
    // Wakes every sign-in that waits for the browser.
    Notificacion cancelar;
    // True once, in this run, tokens were stored or the lock was passed; never false again.
    std::atomic<bool> desbloqueada{false};
    // When (on the runtime's clock, in its ticks since its epoch) a sign-in last proved that
    // the person had just typed their credentials at the panel; `nunca` until one does, and
    // again after a sign-in that proved nothing or a sign-out. Written with the session.
    static constexpr auto nunca = std::numeric_limits<RelojMonotono::Duracion::rep>::min();
    std::atomic<RelojMonotono::Duracion::rep> autenticada_de_nuevo{nunca};
    // Renewals run one at a time: a panel that accepts a refresh token only once would refuse
    // a second renewal started with the same token.
    std::mutex renovacion;
    // Advanced by every change of session (a sign-in, a sign-out), so that a renewal that
    // started before one stores nothing after it.
    std::atomic<std::uint64_t> epoca{0};
    // Held across each write or deletion of the stored refresh token together with the check
    // that allows it (no change of session since the renewal began; the store still holds the
    // refused token), so that no other writer slips in between the two.
    std::mutex refresco;
    // The last renewal, when this computer's clock refused its tokens; none after one that
    // was not refused for it. Written under `renovacion`.
    Protegido<std::optional<RelojRechazado>> reloj_rechazado;
    // Taken by the first `sesion_actual`, never by a later one.
    Protegido<std::optional<std::shared_future<RespuestaAdelantada>>> adelantada;
};

} // namespace quenlora
