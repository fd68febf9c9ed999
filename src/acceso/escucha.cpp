#include "acceso/escucha.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace quenlora {
namespace {

constexpr std::size_t tamano_de_lectura = 2048;
constexpr std::size_t cabeza_maxima = 16383;
constexpr std::size_t conexiones_a_la_vez = 32;

std::string descripcion(int error) {
    return std::system_category().message(error);
}

enum class Listo { socket, fin, plazo };

// Waits until the socket is ready for `eventos`, `fin` goes off or `plazo` does, in that order
// of precedence. A failing poll reports the socket ready, so that the next call on it tells.
Listo esperar(int fd, short eventos, const Senal& fin, const Senal* plazo) {
    for (;;) {
        pollfd p[3] = {{fin.descriptor(), POLLIN, 0},
                       {fd, eventos, 0},
                       {plazo ? plazo->descriptor() : -1, POLLIN, 0}};
        if (::poll(p, 3, -1) < 0) {
            if (errno == EINTR) continue;
            return Listo::socket;
        }
        if (p[0].revents != 0) return Listo::fin;
        if (p[1].revents != 0) return Listo::socket;
        if (p[2].revents != 0) return Listo::plazo;
    }
}

// Accept failures that only mean "try again": the connection went away before it was taken,
// or the network reported a passing error through it.
bool pasajero(int error) {
    switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
        return true;
    default:
        return false;
    }
}

void cerrar(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

std::expected<Senal, std::string> Senal::crear() {
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return std::unexpected(descripcion(errno));
    return Senal(fd);
}

Senal::Senal(Senal&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

Senal::~Senal() {
    cerrar(fd_);
}

void Senal::activar() {
    const std::uint64_t uno = 1;
    // Only a counter at its limit refuses the write, and then the flag is already set.
    (void)!::write(fd_, &uno, sizeof uno);
}

bool Senal::activa() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

Temporizador::Temporizador(TiempoDeEjecucion& tiempo, RelojMonotono::Instante cuando,
                           std::move_only_function<void(bool vencido)> accion)
    : temporizadores_(tiempo.temporizadores()),
      id_(temporizadores_.programar(cuando, std::move(accion))) {}

Temporizador::~Temporizador() {
    temporizadores_.cancelar(id_);
}

ConexionLocal::ConexionLocal(ConexionLocal&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

ConexionLocal::~ConexionLocal() {
    cerrar(fd_);
}

void ConexionLocal::responder(std::string_view bytes, const Senal& fin) {
    std::size_t enviados = 0;
    while (enviados < bytes.size()) {
        // MSG_NOSIGNAL: a peer that already left gives EPIPE here, not a signal.
        const ssize_t n =
            ::send(fd_, bytes.data() + enviados, bytes.size() - enviados, MSG_NOSIGNAL);
        if (n > 0) {
            enviados += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            esperar(fd_, POLLOUT, fin, nullptr) == Listo::socket)
            continue;
        break;
    }
    ::shutdown(fd_, SHUT_WR);
}

// The queue of connections not yet taken is as long as the system allows: when it is full the
// system drops a new connection's first packet, and the browser's request, arriving behind a
// burst of others, would wait for the resend a second later (then three, then seven).
std::expected<EscuchaLocal, std::string> EscuchaLocal::abrir() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return std::unexpected(descripcion(errno));
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    direccion.sin_port = 0;
    socklen_t largo = sizeof direccion;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion) != 0 ||
        ::listen(fd, SOMAXCONN) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&direccion), &largo) != 0) {
        const int error = errno;
        cerrar(fd);
        return std::unexpected(descripcion(error));
    }
    return EscuchaLocal(fd, ntohs(direccion.sin_port));
}

struct EscuchaLocal::Pendiente {
    ConexionLocal conexion;
    std::string cabeza;
    Senal plazo;
    std::unique_ptr<Temporizador> limite;
};

EscuchaLocal::EscuchaLocal(int fd, std::uint16_t puerto) : fd_(fd), puerto_(puerto) {}

EscuchaLocal::EscuchaLocal(EscuchaLocal&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)), puerto_(o.puerto_), pendientes_(std::move(o.pendientes_)) {}

EscuchaLocal::~EscuchaLocal() {
    pendientes_.clear();
    cerrar(fd_);
}

std::expected<std::optional<PeticionLocal>, std::string>
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
EscuchaLocal::siguiente_peticion(const Senal& fin, TiempoDeEjecucion& tiempo,
                                 RelojMonotono::Duracion por_conexion) {
    auto terminar = [this](std::size_t i) {
        auto p = std::move(pendientes_[i]);
        pendientes_.erase(pendientes_.begin() + static_cast<std::ptrdiff_t>(i));
        p->limite.reset();
        return std::optional<PeticionLocal>(
            PeticionLocal{std::move(p->conexion), std::move(p->cabeza)});
    };
    char trozo[tamano_de_lectura];
    for (;;) {
        std::vector<pollfd> p = {{fin.descriptor(), POLLIN, 0}, {fd_, POLLIN, 0}};
        for (const auto& c : pendientes_) {
            p.push_back({c->conexion.descriptor(), POLLIN, 0});
            p.push_back({c->plazo.descriptor(), POLLIN, 0});
        }
        if (::poll(p.data(), p.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(descripcion(errno));
        }
        if (p[0].revents != 0) return std::optional<PeticionLocal>();

        for (std::size_t i = 0; i < pendientes_.size(); ++i) {
            auto& c = *pendientes_[i];
            if (p[3 + 2 * i].revents != 0) return terminar(i);
            if (p[2 + 2 * i].revents == 0) continue;
            for (;;) {
                const ssize_t n = ::recv(c.conexion.descriptor(), trozo, sizeof trozo, 0);
                if (n > 0) {
                    c.cabeza.append(trozo, static_cast<std::size_t>(n));
                    if (c.cabeza.find("\r\n\r\n") != std::string::npos ||
                        c.cabeza.size() > cabeza_maxima)
                        return terminar(i);
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                // The peer ended its side, or the read failed: judge what came.
                return terminar(i);
            }
        }

        if (p[1].revents == 0) continue;
        const int conexion = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (conexion < 0) {
            if (pasajero(errno)) continue;
            return std::unexpected(descripcion(errno));
        }
        auto plazo = Senal::crear();
        if (!plazo) {
            ::close(conexion);
            continue;
        }
        // Past this many at once the oldest goes: a browser's request is quick to arrive.
        if (pendientes_.size() >= conexiones_a_la_vez) pendientes_.erase(pendientes_.begin());
        auto nueva = std::make_unique<Pendiente>(
            Pendiente{ConexionLocal(conexion), std::string(), std::move(*plazo), nullptr});
        nueva->limite =
            std::make_unique<Temporizador>(tiempo, tiempo.reloj().ahora() + por_conexion,
                                           [plazo = &nueva->plazo](bool) { plazo->activar(); });
        pendientes_.push_back(std::move(nueva));
    }
}

} // namespace quenlora
