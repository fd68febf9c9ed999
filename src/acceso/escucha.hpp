#pragma once
// The sign-in's one-off HTTP listener on the loopback address. Every wait on a socket can be
// ended from another thread through a `Senal` (base/descriptor), and bounded by a time on the
// runtime's clock, so a cancel or a time-out never waits for a peer.
//
// Only 127.0.0.1 is bound; every socket is close-on-exec, so a program started meanwhile
// (the browser) inherits none; writes never raise SIGPIPE, so a peer that closes early cannot
// end the process.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/descriptor.hpp"
#include "base/tiempo_de_ejecucion.hpp"

struct pollfd;

namespace quenlora {

// Runs `accion` on the timer thread when the runtime's clock reaches `cuando` (with `true`),
// or at once with `false` when the runtime is closing; never after this object is gone.
class Temporizador {
  public:
    Temporizador(TiempoDeEjecucion& tiempo, RelojMonotono::Instante cuando,
                 std::move_only_function<void(bool vencido)> accion);
    ~Temporizador();
    Temporizador(const Temporizador&) = delete;
    Temporizador& operator=(const Temporizador&) = delete;

  private:
    Temporizadores& temporizadores_;
    Temporizadores::Id id_;
};

// One accepted connection; closed when destroyed.
class ConexionLocal {
  public:
    // Sends all of `bytes` (giving up on a failure or when `fin` goes off), then ends the
    // sending side. Failures are not reported: the browser's page is a courtesy. The answers
    // are small enough for the socket's buffer, so a peer that does not read holds up nothing.
    void responder(std::string_view bytes, const Senal& fin);

    int descriptor() const { return fd_.get(); }

  private:
    friend class EscuchaLocal;
    explicit ConexionLocal(Descriptor fd) : fd_(std::move(fd)) {}
    Descriptor fd_;
};

// A connection with its request head as it stands: whole (it holds CR LF CR LF), cut at the
// size limit, ended by the peer, or whatever came before the connection's time ran out.
struct PeticionLocal {
    ConexionLocal conexion;
    std::string cabeza;
};

class EscuchaLocal {
  public:
    // Listens on 127.0.0.1 at a port the system picks. The error is the system's description.
    static std::expected<EscuchaLocal, std::string> abrir();
    EscuchaLocal(EscuchaLocal&& o) noexcept;
    EscuchaLocal& operator=(EscuchaLocal&&) = delete;
    ~EscuchaLocal();

    std::uint16_t puerto() const { return puerto_; }

    // Accepts and reads connections side by side, so that a slow or silent one holds up no
    // other, and answers the first whose head is done. Each connection has `por_conexion`
    // from its acceptance for its whole head, however it trickles in. None when `fin` went
    // off first; an error is the system's description of an accept failure that is not
    // passing (those are retried).
    std::expected<std::optional<PeticionLocal>, std::string>
    siguiente_peticion(const Senal& fin, TiempoDeEjecucion& tiempo,
                       RelojMonotono::Duracion por_conexion);

  private:
    struct Pendiente;
    EscuchaLocal(Descriptor fd, std::uint16_t puerto);
    // Reads the connections that `esperas` (two entries each, in the order of `pendientes_`:
    // the connection, then its time) found ready: the index of the first whose head is done
    // or whose time ran out, if any.
    std::optional<std::size_t> leer_pendientes(const pollfd* esperas);
    // Takes one connection from the queue and starts its time. An error is the system's
    // description of an accept failure that is not passing.
    std::expected<void, std::string> aceptar(TiempoDeEjecucion& tiempo,
                                             RelojMonotono::Duracion por_conexion);
    PeticionLocal terminar(std::size_t i);

    Descriptor fd_;
    std::uint16_t puerto_ = 0;
    // Connections whose head is still arriving, oldest first.
    std::vector<std::unique_ptr<Pendiente>> pendientes_;
};

} // namespace quenlora
