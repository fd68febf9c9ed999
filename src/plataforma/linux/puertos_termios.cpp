#include "plataforma/linux/puertos_termios.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

#include "base/archivo.hpp"
#include "base/ascii.hpp"

namespace quenlora::escritorio {
namespace {

using Reloj = std::chrono::steady_clock;

constexpr std::string_view tiempo_agotado = "tiempo de espera agotado";

// One to four decimal digits, as the kernel numbers its devices.
std::optional<unsigned long> numero_decimal(std::string_view texto) {
    if (texto.empty() || texto.size() > 4 ||
        !std::all_of(texto.begin(), texto.end(), [](char c) { return ascii::es_cifra(c); }))
        return std::nullopt;
    return std::stoul(std::string(texto));
}

// (family, number) of a serial device name, or none.
std::optional<std::pair<std::size_t, unsigned long>> clasificar(std::string_view nombre) {
    for (std::size_t f = 0; f < familias_de_puertos_serie.size(); ++f) {
        const auto familia = familias_de_puertos_serie[f];
        if (!nombre.starts_with(familia)) continue;
        if (auto numero = numero_decimal(nombre.substr(familia.size())))
            return std::make_pair(f, *numero);
    }
    return std::nullopt;
}

bool existe(const std::filesystem::path& ruta) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(ruta, ec));
}

// Whether the kernel reports a device behind the tty `nombre` of family `familia`, from its
// entry in the tty class. The 8250 driver registers a fixed number of ttyS ports whether or
// not a UART answers (they then read as type 0, "unknown"), so the serial-core families must
// name a port type; the others exist only with their hardware and carry its device link. A
// bound RFCOMM link is a tty of its own with no device link until it connects, so its entry
// alone says that a remote device stands behind it.
bool tiene_hardware(const std::filesystem::path& clase_tty, std::string_view familia,
                    const std::string& nombre) {
    const auto entrada = clase_tty / nombre;
    if (familia == "rfcomm") return existe(entrada);
    if (!existe(entrada / "device")) return false;
    if (familia != "ttyS" && familia != "ttyAMA") return true;
    const auto tipo = archivo::leer(entrada / "type");
    if (!tipo) return false;
    const auto numero = numero_decimal(ascii::recortar(*tipo, ascii::es_control_o_espacio));
    return numero && *numero != 0;
}

std::string texto_del_error(int numero) {
    return std::strerror(numero);
}

// Closes the port; unsent bytes are thrown away first, since closing a port that still has
// output waits for it to drain, for as long as the driver allows.
class Puerto {
  public:
    explicit Puerto(int fd) : fd_(fd) {}
    ~Puerto() {
        if (descartar_) ::tcflush(fd_, TCOFLUSH);
        ::close(fd_);
    }
    Puerto(const Puerto&) = delete;
    Puerto& operator=(const Puerto&) = delete;
    int fd() const { return fd_; }
    void descartar_pendiente() { descartar_ = true; }

  private:
    int fd_;
    bool descartar_ = false;
};

int milisegundos_hasta(Reloj::time_point limite) {
    const auto quedan =
        std::chrono::duration_cast<std::chrono::milliseconds>(limite - Reloj::now()).count();
    return static_cast<int>(std::clamp<long long>(quedan, 0, 1000));
}

} // namespace

PuertosTermios::PuertosTermios(std::filesystem::path raiz, std::chrono::milliseconds base,
                               std::chrono::microseconds por_byte)
    : dispositivos_(raiz / "dev"), clase_tty_(raiz / "sys" / "class" / "tty"), base_(base),
      por_byte_(por_byte) {}

std::expected<std::vector<std::string>, std::string> PuertosTermios::listar() {
    std::error_code ec;
    std::filesystem::directory_iterator it(dispositivos_, ec);
    if (ec) return std::unexpected(std::to_string(ec.value()));
    std::vector<std::tuple<std::size_t, unsigned long, std::string>> hallados;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string nombre = it->path().filename().string();
        const auto clase = clasificar(nombre);
        if (clase && tiene_hardware(clase_tty_, familias_de_puertos_serie[clase->first], nombre))
            hallados.emplace_back(clase->first, clase->second, it->path().string());
    }
    if (ec) return std::unexpected(std::to_string(ec.value()));
    std::sort(hallados.begin(), hallados.end());
    std::vector<std::string> puertos;
    for (auto& h : hallados)
        puertos.push_back(std::move(std::get<2>(h)));
    return puertos;
}

std::expected<void, FalloDePuerto> PuertosTermios::escribir(std::string_view puerto,
                                                            std::string_view bytes) {
    using Paso = FalloDePuerto::Paso;
    std::lock_guard turno(escribiendo_);
    const auto limite =
        Reloj::now() + base_ +
        std::chrono::duration_cast<Reloj::duration>(por_byte_ * static_cast<long>(bytes.size()));
    // Non-blocking, so that neither a missing carrier at open nor a full line can hold the
    // call past its limit; not the controlling terminal of this process.
    const int fd =
        ::open(std::string(puerto).c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::unexpected(FalloDePuerto{Paso::abrir, texto_del_error(errno)});
    Puerto p(fd);

    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return std::unexpected(FalloDePuerto{Paso::leer_configuracion, texto_del_error(errno)});
    // 9600 baud, 8 data bits, no parity, one stop bit, binary; flow control as it was.
    t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB | CSTOPB)) | CS8 | CLOCAL | CREAD;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | INLCR | IGNCR | ICRNL);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    if (::cfsetispeed(&t, B9600) != 0 || ::cfsetospeed(&t, B9600) != 0 ||
        ::tcsetattr(fd, TCSANOW, &t) != 0)
        return std::unexpected(FalloDePuerto{Paso::configurar, texto_del_error(errno)});

    auto agotado = [&] {
        p.descartar_pendiente();
        return std::unexpected(FalloDePuerto{Paso::escribir, std::string(tiempo_agotado)});
    };
    std::size_t enviado = 0;
    while (enviado < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + enviado, bytes.size() - enviado);
        if (n > 0) {
            enviado += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            p.descartar_pendiente();
            return std::unexpected(FalloDePuerto{Paso::escribir, texto_del_error(errno)});
        }
        if (Reloj::now() >= limite) return agotado();
        pollfd espera{fd, POLLOUT, 0};
        ::poll(&espera, 1, milisegundos_hasta(limite));
    }
    // Handed to the driver is not yet sent: wait, within the same limit, until the line has
    // taken every byte.
    for (int pendientes = 0; ::ioctl(fd, TIOCOUTQ, &pendientes) == 0 && pendientes > 0;) {
        if (Reloj::now() >= limite) return agotado();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

} // namespace quenlora::escritorio
