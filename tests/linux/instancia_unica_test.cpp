// The single instance on real Unix sockets in a temporary runtime folder.

#include "plataforma/linux/instancia_unica.hpp"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "apoyo/avalancha.hpp"
#include "apoyo/carpeta_temporal.hpp"
#include "apoyo/esperas.hpp"
#include "apoyo/procesos.hpp"

namespace quenlora::escritorio {
namespace {

const std::string identificador = "com.quenlora.website";

class Ejecucion {
  public:
    Ejecucion() {
        ruta_ = carpeta_.ruta() / "ejecucion";
        std::filesystem::create_directory(ruta_);
        ::chmod(ruta_.c_str(), 0700);
    }
    Entorno entorno() const {
        return [r = ruta_.string()](std::string_view n) -> std::optional<std::string> {
            if (n == "XDG_RUNTIME_DIR") return r;
            return std::nullopt;
        };
    }
    const std::filesystem::path& ruta() const { return ruta_; }
    std::filesystem::path socket() const { return ruta_ / (identificador + ".sock"); }

  private:
    prueba::CarpetaTemporal carpeta_;
    std::filesystem::path ruta_;
};

// What the running instance received.
struct Llegadas {
    std::mutex m;
    std::vector<Entrega> recibidas;
    InstanciaUnica::Llegada oyente() {
        return [this](std::vector<std::string> a, std::string d) {
            std::lock_guard l(m);
            recibidas.push_back({std::move(a), std::move(d)});
        };
    }
    std::vector<Entrega> todas() {
        std::lock_guard l(m);
        return recibidas;
    }
};

TEST(InstanciaUnica, LaSiguienteEntregaSusArgumentosYSuCarpetaALaPrimera) {
    Ejecucion ejecucion;
    Llegadas llegadas;
    InstanciaUnicaLinux primera(ejecucion.entorno());
    ASSERT_EQ(primera.reclamar(identificador, {"quenlora"}, "/", llegadas.oyente()),
              Turno::primera);

    InstanciaUnicaLinux segunda(ejecucion.entorno());
    // Arguments are bytes: a command line need not be UTF-8.
    const std::vector<std::string> argumentos{"quenlora", "quenlora://abrir/crm", "\xff\xfe"};
    EXPECT_EQ(segunda.reclamar(identificador, argumentos, "/home/ana", nullptr), Turno::entregada);
    // The receipt comes after the running instance took the command line.
    EXPECT_EQ(llegadas.todas(), (std::vector<Entrega>{{argumentos, "/home/ana"}}));
}

TEST(InstanciaUnica, ElSocketQueDejoUnProcesoMuertoSeReemplaza) {
    Ejecucion ejecucion;
    {
        // A socket file with nobody behind it, as a crashed instance leaves it.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un d{};
        d.sun_family = AF_UNIX;
        std::strcpy(d.sun_path, ejecucion.socket().c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&d), sizeof d), 0);
        ::close(fd);
    }
    Llegadas llegadas;
    InstanciaUnicaLinux primera(ejecucion.entorno());
    EXPECT_EQ(primera.reclamar(identificador, {"quenlora"}, "/", llegadas.oyente()),
              Turno::primera);
    InstanciaUnicaLinux segunda(ejecucion.entorno());
    EXPECT_EQ(segunda.reclamar(identificador, {"quenlora"}, "/", nullptr), Turno::entregada);
    EXPECT_EQ(llegadas.todas().size(), 1u);
}

TEST(InstanciaUnica, AlSoltarlaOtroProcesoPasaASerLaPrimera) {
    Ejecucion ejecucion;
    InstanciaUnicaLinux primera(ejecucion.entorno());
    ASSERT_EQ(primera.reclamar(identificador, {"quenlora"}, "/", nullptr), Turno::primera);
    primera.soltar();
    EXPECT_FALSE(std::filesystem::exists(ejecucion.socket()));
    InstanciaUnicaLinux nueva(ejecucion.entorno());
    EXPECT_EQ(nueva.reclamar(identificador, {"quenlora"}, "/", nullptr), Turno::primera);
}

TEST(InstanciaUnica, LaEntregaDeOtroUsuarioNoLlega) {
    if (::getuid() != 0) GTEST_SKIP() << "hace falta ser root para probar con otro usuario";
    Ejecucion ejecucion;
    Llegadas llegadas;
    InstanciaUnicaLinux primera(ejecucion.entorno());
    ASSERT_EQ(primera.reclamar(identificador, {"quenlora"}, "/", llegadas.oyente()),
              Turno::primera);
    // Opened up on purpose, so that the other user reaches the socket at all.
    ::chmod(ejecucion.ruta().c_str(), 0711);
    ::chmod(ejecucion.ruta().parent_path().c_str(), 0711);
    ::chmod(ejecucion.socket().c_str(), 0666);

    const int codigo = prueba::en_proceso_hijo([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 2;
        auto r = entregar(ejecucion.socket(), {{"quenlora", "quenlora://abrir/crm"}, "/"});
        return r ? 1 : 0;
    });
    EXPECT_EQ(codigo, 0) << "la entrega del otro usuario se confirmó";
    EXPECT_TRUE(llegadas.todas().empty());
}

TEST(InstanciaUnica, SinCarpetaDeEjecucionPrivadaUsaUnaPropiaDe0700EnLaCarpetaPersonal) {
    prueba::CarpetaTemporal carpeta;
    const auto abierta = carpeta.ruta() / "abierta";
    std::filesystem::create_directory(abierta);
    ::chmod(abierta.c_str(), 0755);
    const auto casa = carpeta.ruta() / "casa";
    std::filesystem::create_directory(casa);
    const auto propia = casa / ".quenlora";
    for (std::optional<std::string> valor :
         {std::optional<std::string>{}, std::optional<std::string>{"relativa"},
          std::optional<std::string>{abierta.string()}}) {
        auto c = carpeta_de_ejecucion([&](std::string_view n) -> std::optional<std::string> {
            if (n == "XDG_RUNTIME_DIR") return valor;
            if (n == "HOME") return casa.string();
            return std::nullopt;
        });
        ASSERT_TRUE(c.has_value()) << c.error();
        EXPECT_EQ(*c, propia) << valor.value_or("(sin valor)");
        struct stat datos {};
        ASSERT_EQ(::stat(c->c_str(), &datos), 0);
        EXPECT_EQ(datos.st_mode & 0777, 0700u);
    }
}

TEST(InstanciaUnica, UnaCarpetaPuestaAntesPorOtroOUnEnlaceNoSeUsan) {
    prueba::CarpetaTemporal carpeta;
    const auto casa = carpeta.ruta() / "casa";
    std::filesystem::create_directory(casa);
    const auto ajena = carpeta.ruta() / "ajena";
    std::filesystem::create_directory(ajena);
    ::chmod(ajena.c_str(), 0700);
    std::filesystem::create_directory_symlink(ajena, casa / ".quenlora");
    auto c = carpeta_de_ejecucion([&](std::string_view n) -> std::optional<std::string> {
        if (n == "HOME") return casa.string();
        return std::nullopt;
    });
    EXPECT_FALSE(c.has_value());
}

// A peer of the same user that connects and then sends nothing, or a byte at a time.
class ParCrudo {
  public:
    explicit ParCrudo(const std::filesystem::path& socket) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, socket.c_str(), sizeof a.sun_path - 1);
        EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    ~ParCrudo() { ::close(fd_); }
    ParCrudo(const ParCrudo&) = delete;
    ParCrudo& operator=(const ParCrudo&) = delete;
    // False once the instance has closed the connection.
    bool enviar(std::string_view bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    bool cerrada_por_la_instancia() {
        char c;
        return ::recv(fd_, &c, 1, MSG_DONTWAIT) == 0;
    }

  private:
    int fd_ = -1;
};

TEST(InstanciaUnica, LosParesLentosOMudosNoRetienenUnaEntregaPosterior) {
    Ejecucion ejecucion;
    Llegadas llegadas;
    InstanciaUnicaLinux primera(ejecucion.entorno());
    ASSERT_EQ(primera.reclamar(identificador, {"quenlora"}, "/", llegadas.oyente()),
              Turno::primera);
    // Served one at a time, three silent peers of 2 s each outlast a later start's 5 s.
    ParCrudo mudo1(ejecucion.socket()), mudo2(ejecucion.socket()), mudo3(ejecucion.socket());
    ParCrudo lento(ejecucion.socket());
    const std::string mensaje = codificar_entrega({{"quenlora", "quenlora://abrir/crm"}, "/"});
    ASSERT_TRUE(lento.enviar(mensaje.substr(0, 1)));
    auto r = entregar(ejecucion.socket(), {{"quenlora", "quenlora://abrir/crm"}, "/"});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(llegadas.todas().size(), 1u);

    // A byte now and then does not keep a connection open past its 2 s for the whole message:
    // it is closed before the message is finished (a byte every 100 ms, the last never sent).
    bool cerrada = false;
    for (std::size_t i = 1; i + 1 < mensaje.size() && !cerrada; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cerrada = lento.cerrada_por_la_instancia() || !lento.enviar(mensaje.substr(i, 1));
    }
    EXPECT_TRUE(cerrada);
    EXPECT_EQ(llegadas.todas().size(), 1u);
}

// A later start hands its link over while 300 peers connect side by side from several threads
// and stay: silent ones, messages begun and left unfinished, a header announcing a megabyte,
// bytes that are no message at all; and one peer sends a byte at a time throughout. No
// connection's wait for its message runs out while the test lasts, however slow the machine,
// so the later start, which waits 5 s for its receipt, is served only if none of them holds
// it up.
TEST(InstanciaUnica, TrescientosParesMudosOLentosNoRetienenUnaEntregaPosterior) {
    Ejecucion ejecucion;
    Llegadas llegadas;
    InstanciaUnicaLinux primera(ejecucion.entorno(), prueba::limite);
    ASSERT_EQ(primera.reclamar(identificador, {"quenlora"}, "/", llegadas.oyente()),
              Turno::primera);
    const std::string mensaje = codificar_entrega({{"quenlora", "quenlora://abrir/otro"}, "/"});

    std::atomic<bool> fin{false};
    std::thread goteo([&] {
        while (!fin) {
            ParCrudo lento(ejecucion.socket());
            for (std::size_t i = 0; i + 1 < mensaje.size() && !fin; ++i) {
                if (!lento.enviar(mensaje.substr(i, 1))) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    });

    {
        prueba::Avalancha<ParCrudo> avalancha(6, 50, [&](int i) {
            auto p = std::make_unique<ParCrudo>(ejecucion.socket());
            switch (i % 4) {
            case 0: // silent
                break;
            case 1:
                p->enviar(mensaje.substr(0, mensaje.size() / 2));
                break;
            case 2:
                p->enviar(std::string("QLR1\x00\x10\x00\x00", 8));
                break;
            default:
                p->enviar("GET / HTTP/1.1\r\n\r\n");
            }
            return p;
        });
        avalancha.esperar_a_la_mitad();
        auto r = entregar(ejecucion.socket(), {{"quenlora", "quenlora://abrir/crm"}, "/"});
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
    }
    fin = true;
    goteo.join();
    // Only the later start's link arrived: no peer's bytes were taken for a message.
    const std::vector<Entrega> esperadas = {{{"quenlora", "quenlora://abrir/crm"}, "/"}};
    EXPECT_EQ(llegadas.todas(), esperadas);
}

TEST(InstanciaUnica, UnMensajeDeEntregaSoloSeLeeEntero) {
    const Entrega entrega{{"quenlora", "", "quenlora://abrir/crm"}, "/home/ana"};
    const std::string bytes = codificar_entrega(entrega);
    EXPECT_EQ(decodificar_entrega(bytes), entrega);
    EXPECT_EQ(decodificar_entrega(bytes.substr(0, bytes.size() - 1)), std::nullopt);
    EXPECT_EQ(decodificar_entrega(bytes + "x"), std::nullopt);
    EXPECT_EQ(decodificar_entrega("QLR2" + bytes.substr(4)), std::nullopt);
    // A fuzz finding: 23 bytes that announce 3,840 arguments are refused without making room
    // for them.
    using namespace std::string_literals;
    EXPECT_EQ(decodificar_entrega("QLR1\0\0\0\x0f\0\0\x0f\0\0\0\0\x01\0\0\0\x03\0\x01/"s),
              std::nullopt);
}

} // namespace
} // namespace quenlora::escritorio
