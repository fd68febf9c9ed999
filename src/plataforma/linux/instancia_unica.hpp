#pragma once
// One running instance per user, on a Unix socket in the user's runtime folder. The running
// instance holds a lock on a file beside the socket for its whole life: a start that gets the
// lock knows that any socket file there was left by a process that died and replaces it; a
// start that does not get it hands its command line over through the socket. Only peers of
// the same user are heard, on either side.

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/carpetas.hpp"
#include "base/descriptor.hpp"
#include "plataforma/instancia.hpp"

namespace quenlora::escritorio {

// $XDG_RUNTIME_DIR when it is an absolute path to a folder of this user that nobody else may
// enter; otherwise the folder ".quenlora" in the person's home ($HOME, else the user
// database's), created 0700 and checked the same way.
std::expected<std::filesystem::path, std::string> carpeta_de_ejecucion(const Entorno& entorno);

// What a later start sends: its arguments (program path first) and working directory, as
// bytes (a command line need not be UTF-8).
struct Entrega {
    std::vector<std::string> argumentos;
    std::string directorio;
    bool operator==(const Entrega&) const = default;
};
std::string codificar_entrega(const Entrega& entrega);
// Nothing when the bytes are not exactly one well-formed message.
std::optional<Entrega> decodificar_entrega(std::string_view bytes);

// Hands a command line to the instance listening on `socket` and waits for its receipt.
// Fails when nobody listens, when the listener belongs to another user, or when no receipt
// comes.
std::expected<void, std::string> entregar(const std::filesystem::path& socket,
                                          const Entrega& entrega);

// How long the running instance waits for the whole message of one connection.
inline constexpr std::chrono::milliseconds espera_por_mensaje = std::chrono::seconds(2);

class InstanciaUnicaLinux final : public InstanciaUnica {
  public:
    // `por_mensaje` is the wait for each connection's message; a test that must not depend on
    // how fast the machine is gives a longer one.
    explicit InstanciaUnicaLinux(Entorno entorno,
                                 std::chrono::milliseconds por_mensaje = espera_por_mensaje);
    ~InstanciaUnicaLinux() override;
    InstanciaUnicaLinux(const InstanciaUnicaLinux&) = delete;
    InstanciaUnicaLinux& operator=(const InstanciaUnicaLinux&) = delete;

    // `al_llegar` runs on the listening thread, one later start at a time, before that start
    // gets its receipt. Later starts are read side by side, each with `por_mensaje` for its
    // whole message.
    std::expected<Turno, std::string> reclamar(const std::string& identificador,
                                               const std::vector<std::string>& argumentos,
                                               const std::string& directorio,
                                               Llegada al_llegar) override;

    // Stops listening, removes the socket file and releases the lock (also done on
    // destruction), so that a new process can take over at once.
    void soltar();

    // The socket of the running instance; empty before `reclamar` made this one it.
    const std::filesystem::path& socket() const { return socket_; }

  private:
    void escuchar(Llegada al_llegar);

    Entorno entorno_;
    std::chrono::milliseconds por_mensaje_;
    std::filesystem::path socket_;
    Descriptor cerrojo_;
    Descriptor oyente_;
    std::optional<Senal> parada_; // wakes the listening thread to stop
    std::thread hilo_;
};

} // namespace quenlora::escritorio
