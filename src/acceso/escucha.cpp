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

std::optional<std::string> ConexionLocal::leer_cabeza(const Senal& fin, TiempoDeEjecucion& tiempo,
                                                      RelojMonotono::Duracion por_lectura) {
    std::string cabeza;
    auto plazo = Senal::crear();
    char trozo[tamano_de_lectura];
    while (cabeza.find("\r\n\r\n") == std::string::npos && cabeza.size() <= cabeza_maxima) {
        // Each read waits afresh: a slow browser may send its head in several pieces.
        std::optional<Temporizador> limite;
        if (plazo)
            limite.emplace(tiempo, tiempo.reloj().ahora() + por_lectura,
                           [&plazo](bool) { plazo->activar(); });
        for (;;) {
            const Listo listo = esperar(fd_, POLLIN, fin, plazo ? &*plazo : nullptr);
            if (listo == Listo::fin) return std::nullopt;
            if (listo == Listo::plazo) return cabeza;
            const ssize_t n = ::recv(fd_, trozo, sizeof trozo, 0);
            if (n > 0) {
                cabeza.append(trozo, static_cast<std::size_t>(n));
                break;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            // The peer ended its side, or the read failed: go on with what came.
            return cabeza;
        }
    }
    return cabeza;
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

std::expected<EscuchaLocal, std::string> EscuchaLocal::abrir() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return std::unexpected(descripcion(errno));
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    direccion.sin_port = 0;
    socklen_t largo = sizeof direccion;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion) != 0 ||
        ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&direccion), &largo) != 0) {
        const int error = errno;
        cerrar(fd);
        return std::unexpected(descripcion(error));
    }
    return EscuchaLocal(fd, ntohs(direccion.sin_port));
}

EscuchaLocal::EscuchaLocal(EscuchaLocal&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)), puerto_(o.puerto_) {}

EscuchaLocal::~EscuchaLocal() {
    cerrar(fd_);
}

std::expected<std::optional<ConexionLocal>, std::string> EscuchaLocal::aceptar(const Senal& fin) {
    for (;;) {
        if (esperar(fd_, POLLIN, fin, nullptr) == Listo::fin) return std::optional<ConexionLocal>();
        const int conexion = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (conexion >= 0) return std::optional<ConexionLocal>(ConexionLocal(conexion));
        if (!pasajero(errno)) return std::unexpected(descripcion(errno));
    }
}

} // namespace quenlora
