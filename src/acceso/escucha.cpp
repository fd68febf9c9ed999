#include "acceso/escucha.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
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

} // namespace

Temporizador::Temporizador(TiempoDeEjecucion& tiempo, RelojMonotono::Instante cuando,
                           std::move_only_function<void(bool vencido)> accion)
    : temporizadores_(tiempo.temporizadores()),
      id_(temporizadores_.programar(cuando, std::move(accion))) {}

Temporizador::~Temporizador() {
    temporizadores_.cancelar(id_);
}

void ConexionLocal::responder(std::string_view bytes, const Senal& fin) {
    std::size_t enviados = 0;
    while (enviados < bytes.size()) {
        // MSG_NOSIGNAL: a peer that already left gives EPIPE here, not a signal.
        const ssize_t n =
            ::send(fd_.get(), bytes.data() + enviados, bytes.size() - enviados, MSG_NOSIGNAL);
        if (n > 0) {
            enviados += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            esperar(fd_.get(), POLLOUT, fin, nullptr) == Listo::socket)
            continue;
        break;
    }
    ::shutdown(fd_.get(), SHUT_WR);
}

// The queue of connections not yet taken is as long as the system allows: when it is full the
// system drops a new connection's first packet, and the browser's request, arriving behind a
// burst of others, would wait for the resend a second later (then three, then seven).
std::expected<EscuchaLocal, std::string> EscuchaLocal::abrir() {
    Descriptor fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valido()) return std::unexpected(descripcion(errno));
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    direccion.sin_port = 0;
    socklen_t largo = sizeof direccion;
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion) != 0 ||
        ::listen(fd.get(), SOMAXCONN) != 0 ||
        ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&direccion), &largo) != 0)
        return std::unexpected(descripcion(errno));
    return EscuchaLocal(std::move(fd), ntohs(direccion.sin_port));
}

struct EscuchaLocal::Pendiente {
    ConexionLocal conexion;
    std::string cabeza;
    Senal plazo;
    std::unique_ptr<Temporizador> limite;
};

EscuchaLocal::EscuchaLocal(Descriptor fd, std::uint16_t puerto)
    : fd_(std::move(fd)), puerto_(puerto) {}

EscuchaLocal::EscuchaLocal(EscuchaLocal&& o) noexcept = default;

EscuchaLocal::~EscuchaLocal() {
    pendientes_.clear();
}

PeticionLocal EscuchaLocal::terminar(std::size_t i) {
    auto p = std::move(pendientes_[i]);
    pendientes_.erase(pendientes_.begin() + static_cast<std::ptrdiff_t>(i));
    p->limite.reset();
    return PeticionLocal{std::move(p->conexion), std::move(p->cabeza)};
}

std::optional<std::size_t> EscuchaLocal::leer_pendientes(const pollfd* esperas) {
    char trozo[tamano_de_lectura];
    for (std::size_t i = 0; i < pendientes_.size(); ++i) {
        auto& c = *pendientes_[i];
        if (esperas[2 * i + 1].revents != 0) return i;
        if (esperas[2 * i].revents == 0) continue;
        for (;;) {
            const ssize_t n = ::recv(c.conexion.descriptor(), trozo, sizeof trozo, 0);
            if (n > 0) {
                c.cabeza.append(trozo, static_cast<std::size_t>(n));
                if (c.cabeza.find("\r\n\r\n") != std::string::npos ||
                    c.cabeza.size() > cabeza_maxima)
                    return i;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            // The peer ended its side, or the read failed: judge what came.
            return i;
        }
    }
    return std::nullopt;
}

std::expected<void, std::string> EscuchaLocal::aceptar(TiempoDeEjecucion& tiempo,
                                                       RelojMonotono::Duracion por_conexion) {
    Descriptor conexion(::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!conexion.valido()) {
        if (pasajero(errno)) return {};
        return std::unexpected(descripcion(errno));
    }
    auto plazo = Senal::crear();
    if (!plazo) return {};
    // Past this many at once the oldest goes: a browser's request is quick to arrive.
    if (pendientes_.size() >= conexiones_a_la_vez) pendientes_.erase(pendientes_.begin());
    auto nueva = std::make_unique<Pendiente>(
        Pendiente{ConexionLocal(std::move(conexion)), std::string(), std::move(*plazo), nullptr});
    nueva->limite =
        std::make_unique<Temporizador>(tiempo, tiempo.reloj().ahora() + por_conexion,
                                       [plazo = &nueva->plazo](bool) { plazo->activar(); });
    pendientes_.push_back(std::move(nueva));
    return {};
}

std::expected<std::optional<PeticionLocal>, std::string>
EscuchaLocal::siguiente_peticion(const Senal& fin, TiempoDeEjecucion& tiempo,
                                 RelojMonotono::Duracion por_conexion) {
    for (;;) {
        std::vector<pollfd> p = {{fin.descriptor(), POLLIN, 0}, {fd_.get(), POLLIN, 0}};
        for (const auto& c : pendientes_) {
            p.push_back({c->conexion.descriptor(), POLLIN, 0});
            p.push_back({c->plazo.descriptor(), POLLIN, 0});
        }
        if (::poll(p.data(), p.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(descripcion(errno));
        }
        if (p[0].revents != 0) return std::optional<PeticionLocal>();
        if (auto lista = leer_pendientes(p.data() + 2)) return terminar(*lista);
        if (p[1].revents == 0) continue;
        if (auto aceptada = aceptar(tiempo, por_conexion); !aceptada)
            return std::unexpected(aceptada.error());
    }
}

} // namespace quenlora
