// The Linux printers: serial ports on a pseudo-terminal, and print queues on a private CUPS
// server (tests/linux/con_cups.sh) whose raw queue sends to a socket this test reads.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.hpp"
#include "apoyo/procesos.hpp"
#include "base/archivo.hpp"
#include "caja/apoyo_caja.hpp"
#include "caja/conexion.hpp"
#include "caja/impresion.hpp"
#include "caja/ordenes_caja.hpp"
#include "plataforma/linux/colas_cups.hpp"
#include "plataforma/linux/puertos_termios.hpp"

namespace quenlora {
namespace {

using namespace std::chrono_literals;

// Reads from `fd` until `cuantos` bytes came, the peer closed, or `limite` passed.
std::string leer_de(int fd, std::size_t cuantos, std::chrono::milliseconds limite) {
    std::string leido;
    const auto fin = std::chrono::steady_clock::now() + limite;
    char bloque[4096];
    while (leido.size() < cuantos && std::chrono::steady_clock::now() < fin) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::read(fd, bloque, sizeof bloque);
        if (n <= 0) break;
        leido.append(bloque, static_cast<std::size_t>(n));
    }
    return leido;
}

// A pseudo-terminal pair: the test holds the master, the program writes to the slave's path.
// The test keeps the slave open as well, as a printer on a real line stays connected: else
// each time the program closes the port between two jobs the master sees a hang-up, and a
// reader would take the end of one job for the end of the line.
struct Pty {
    int maestro = -1;
    int linea = -1;
    std::string esclavo;
    Pty() {
        maestro = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (maestro < 0 || ::grantpt(maestro) != 0 || ::unlockpt(maestro) != 0) std::abort();
        esclavo = ::ptsname(maestro);
        linea = ::open(esclavo.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (linea < 0) std::abort();
    }
    ~Pty() {
        ::close(linea);
        ::close(maestro);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
};

std::string todos_los_bytes() {
    std::string b;
    for (int i = 0; i < 256; ++i)
        b.push_back(static_cast<char>(i));
    return b + "linea\nfin\r\n";
}

TEST(PuertosTermios, LosBytesLleganSinCambiosPorElPseudoTerminal) {
    Pty pty;
    escritorio::PuertosTermios puertos("/", 5s, 0us);
    const std::string bytes = todos_los_bytes();
    auto lector =
        std::async(std::launch::async, [&] { return leer_de(pty.maestro, bytes.size(), 10s); });
    const auto r = puertos.escribir(pty.esclavo, bytes);
    ASSERT_TRUE(r) << r.error().detalle;
    // No line feed became carriage return + line feed, nothing was dropped or added.
    EXPECT_EQ(lector.get(), bytes);
}

TEST(PuertosTermios, UnPuertoQueNadieLeeAcabaEnElTiempoLimiteSinColgarse) {
    Pty pty;
    escritorio::PuertosTermios puertos("/", 300ms, 0us);
    const std::string mucho(4 << 20, 'x');
    const auto antes = std::chrono::steady_clock::now();
    const auto r = puertos.escribir(pty.esclavo, mucho);
    const auto tardado = std::chrono::steady_clock::now() - antes;
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().paso, FalloDePuerto::Paso::escribir);
    EXPECT_EQ(r.error().detalle, "tiempo de espera agotado");
    EXPECT_LT(tardado, 5s);
    // Through the till's sending path the failure reads as the port's text.
    EXPECT_EQ(puertos.escribir("/no/existe", "x").error().paso, FalloDePuerto::Paso::abrir);
}

// One tty as the kernel shows it: its node under dev/ and its entry under sys/class/tty/,
// with or without a link to the device behind it and a serial port type.
struct Tty {
    std::string nombre;
    bool nodo = true;
    bool entrada = true;
    bool dispositivo = false;
    std::optional<std::string> tipo = std::nullopt;
};

Tty con_hardware(std::string nombre, std::optional<std::string> tipo = std::nullopt) {
    return {std::move(nombre), true, true, true, std::move(tipo)};
}

void crear_ttys(const std::filesystem::path& raiz, const std::vector<Tty>& ttys) {
    std::filesystem::create_directories(raiz / "dev");
    for (const auto& t : ttys) {
        if (t.nodo) {
            ASSERT_TRUE(archivo::escribir_atomico(raiz / "dev" / t.nombre, ""));
        }
        const auto entrada = raiz / "sys/devices" / t.nombre / "tty" / t.nombre;
        if (!t.entrada) continue;
        std::filesystem::create_directories(entrada);
        std::filesystem::create_directories(raiz / "sys/class/tty");
        std::filesystem::create_directory_symlink(entrada, raiz / "sys/class/tty" / t.nombre);
        if (t.dispositivo) std::filesystem::create_directory_symlink("../..", entrada / "device");
        if (t.tipo) {
            ASSERT_TRUE(archivo::escribir_atomico(entrada / "type", *t.tipo));
        }
    }
}

TEST(PuertosTermios, SeListanEnOrdenSoloLosPuertosSerieConHardwareSegunElNucleo) {
    const struct {
        const char* maquina;
        std::vector<Tty> ttys;
        std::vector<std::string> puertos;
    } casos[] = {
        {"un PC: una UART real entre los ttyS que el 8250 crea sin nada detrás",
         {con_hardware("ttyS0", "4\n"),
          con_hardware("ttyS1", "0\n"),
          con_hardware("ttyS2", "0"),
          con_hardware("ttyS3", "x\n"),
          con_hardware("ttyS4"),
          {"ttyS5"}},
         {"ttyS0"}},
        {"adaptadores USB y un módem USB; un nodo que el núcleo ya no tiene",
         {con_hardware("ttyUSB0"),
          con_hardware("ttyACM1"),
          con_hardware("ttyACM0"),
          {"ttyUSB1", true, false},
          {"ttyUSB2"}},
         {"ttyUSB0", "ttyACM0", "ttyACM1"}},
        {"una placa ARM con su PL011 y ttyS sin UART",
         {con_hardware("ttyAMA0", "32\n"), con_hardware("ttyS0", "0\n")},
         {"ttyAMA0"}},
        {"una impresora Bluetooth enlazada (sin enlace al dispositivo hasta conectar) y una "
         "liberada",
         {{"rfcomm0"}, {"rfcomm1", true, false}},
         {"rfcomm0"}},
        {"terminales que no son puertos serie, nombres sin número y una entrada sin nodo",
         {{"tty0"},
          {"console"},
          con_hardware("ttyS"),
          con_hardware("ttySx"),
          con_hardware("ttyUSB"),
          {"sda"},
          con_hardware("ttyUSB12345"),
          {"ttyACM7", false, true, true}},
         {}},
        {"todas las familias, por familia y luego por número",
         {con_hardware("ttyS10", "4"), con_hardware("rfcomm3"), con_hardware("ttyS2", "4"),
          con_hardware("ttyUSB0"), con_hardware("ttyAMA1", "32"), con_hardware("ttyACM0")},
         {"ttyS2", "ttyS10", "ttyAMA1", "ttyUSB0", "ttyACM0", "rfcomm3"}},
    };
    for (const auto& c : casos) {
        prueba::CarpetaTemporal raiz;
        crear_ttys(raiz.ruta(), c.ttys);
        std::vector<std::string> esperados;
        for (const auto& p : c.puertos)
            esperados.push_back((raiz.ruta() / "dev" / p).string());
        EXPECT_EQ(escritorio::PuertosTermios(raiz.ruta()).listar(), esperados) << c.maquina;
    }
    prueba::CarpetaTemporal vacia;
    EXPECT_EQ(escritorio::PuertosTermios(vacia.ruta()).listar(), std::unexpected(std::string("2")));
}

// A TCP listener on 127.0.0.1 that takes one connection and keeps what it receives until the
// peer closes.
struct Receptor {
    int fd = -1;
    std::uint16_t puerto = 0;
    Receptor() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &largo) != 0)
            std::abort();
        puerto = ntohs(a.sin_port);
    }
    ~Receptor() { ::close(fd); }
    std::future<std::string> recibir() {
        return std::async(std::launch::async, [this] { return una_conexion(); });
    }
    // What each of the next `n` connections brought, in the order they came: one per job, as
    // the server sends its jobs one after another.
    std::future<std::vector<std::string>> recibir_trabajos(std::size_t n) {
        return std::async(std::launch::async, [this, n] {
            std::vector<std::string> trabajos;
            while (trabajos.size() < n)
                trabajos.push_back(una_conexion());
            return trabajos;
        });
    }

  private:
    std::string una_conexion() {
        pollfd p{fd, POLLIN, 0};
        const int espera = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(prueba::limite).count());
        if (::poll(&p, 1, espera) <= 0) return "<sin conexión>";
        const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        std::string leido = leer_de(c, static_cast<std::size_t>(-1), prueba::limite);
        ::close(c);
        return leido;
    }
};

// A raw queue on the private server whose device is the receiver's socket.
void crear_cola(const std::string& nombre, std::uint16_t puerto) {
    const char* servidor = std::getenv("CUPS_SERVER");
    ASSERT_NE(servidor, nullptr) << "run through tests/linux/con_cups.sh";
    const auto salida =
        prueba::ejecutar({"/usr/sbin/lpadmin", "-h", servidor, "-p", nombre, "-v",
                          "socket://127.0.0.1:" + std::to_string(puerto), "-E"},
                         prueba::entorno_de_prueba({}, [](std::string_view) { return true; }));
    ASSERT_EQ(salida.codigo, 0) << salida.errores;
}

TEST(ColasCups, UnTicketLlegaALaColaEnBrutoByteAByte) {
    Receptor receptor;
    crear_cola("recibos", receptor.puerto);
    escritorio::ColasCups colas;
    escritorio::PuertosTermios puertos;
    const auto lista = colas.listar();
    ASSERT_TRUE(lista) << lista.error().detalle;
    EXPECT_NE(std::find(lista->begin(), lista->end(), "recibos"), lista->end());

    const auto texto = archivo::leer(std::string(QUENLORA_DATOS_PRUEBA "/caja/ticket_qr.json"));
    const auto documento = leer_documento_impresion(json::leer(texto.value()).value());
    const auto bytes = renderizar_documento(documento.value(), 42);
    ASSERT_TRUE(bytes);
    auto recibido = receptor.recibir();
    const auto r = enviar_a_impresora(Cola{"recibos"}, *bytes, colas, puertos);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(recibido.get(), *bytes);
}

TEST(ColasCups, SinServidorNoHayColasNadaSeAbreYLaColaGuardadaDiceQueElServicioNoResponde) {
    // libcups keeps its server per thread: this thread alone looks at a socket that is not there.
    std::thread([] {
        cupsSetServer("/nonexistent/quenlora/cups.sock");
        escritorio::ColasCups colas;
        escritorio::PuertosTermios puertos;
        const auto lista = colas.listar();
        ASSERT_FALSE(lista);
        EXPECT_TRUE(lista.error().sin_servicio);
        const auto r = colas.imprimir_en_bruto("recibos", "Facturación TPV", "x");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().paso, FalloDeTrabajo::Paso::abrir);
        // Through the till: the list still answers (ports only), a saved queue says why.
        EXPECT_TRUE(enumerar_impresoras(colas, puertos));
        EXPECT_EQ(enviar_a_impresora(Cola{"recibos"}, "x", colas, puertos),
                  std::unexpected(std::string("El servicio de impresión no responde")));
    }).join();
}

TEST(ColasCups, UnaColaQueNoExisteNoIniciaElTrabajo) {
    escritorio::ColasCups colas;
    const auto r = colas.imprimir_en_bruto("no-existe", "Facturación TPV", "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().paso, FalloDeTrabajo::Paso::iniciar);
}

// One serial device, named as the kernel names a USB adapter, that is the pseudo-terminal: the
// listing the machine would give, and the real termios writes.
class AdaptadorEnElPseudoTerminal final : public PuertosSerie {
  public:
    static constexpr const char* nombre = "/dev/ttyUSB9";
    explicit AdaptadorEnElPseudoTerminal(std::string esclavo) : esclavo_(std::move(esclavo)) {}
    std::expected<std::vector<std::string>, std::string> listar() override {
        return std::vector<std::string>{nombre};
    }
    std::expected<void, FalloDePuerto> escribir(std::string_view puerto,
                                                std::string_view bytes) override {
        if (puerto != nombre) return std::unexpected(FalloDePuerto{FalloDePuerto::Paso::abrir, ""});
        return termios_.escribir(esclavo_, bytes);
    }

  private:
    std::string esclavo_;
    escritorio::PuertosTermios termios_;
};

TEST(ColasCups, LasLlamadasALaImpresoraLlegandoSinEsperarRespuestaSeHacenEnSuOrden) {
    Receptor receptor;
    crear_cola("recibos-en-orden", receptor.puerto);
    Pty pty;
    prueba::ConCaja c;
    c.app.colas_en_memoria().reenviar_a(std::make_shared<escritorio::ColasCups>());
    c.app.puertos_en_memoria().reenviar_a(
        std::make_shared<AdaptadorEnElPseudoTerminal>(pty.esclavo));
    const Json com = {{"tipo", "com"}, {"puerto", AdaptadorEnElPseudoTerminal::nombre}};
    const Json cola = {{"tipo", "cola"}, {"nombre", "recibos-en-orden"}};
    c.escribir_caja(R"({"impresora": )" + com.dump() + "}");
    const Json ticket =
        json::leer(archivo::leer(std::string(QUENLORA_DATOS_PRUEBA "/caja/ticket_qr.json")).value())
            .value();
    const auto bytes = renderizar_documento(leer_documento_impresion(ticket).value(), 42);
    ASSERT_TRUE(bytes);
    const std::string pulso(pulso_del_cajon);
    auto en_la_cola = receptor.recibir_trabajos(2);
    auto en_el_puerto = std::async(std::launch::async, [&] {
        return leer_de(pty.maestro, bytes->size() + pulso.size(), 30s);
    });

    // From the serial printer to the queue and back: choose and print, print and open the
    // drawer, each call made before the one before it has answered.
    const std::vector<std::pair<std::string, Json>> llamadas = {
        {"elegir_impresora", {{"conexion", cola}}},
        {"imprimir_documento", {{"documento", ticket}}},
        {"abrir_cajon", Json::object()},
        {"elegir_impresora", {{"conexion", com}}},
        {"imprimir_documento", {{"documento", ticket}}},
        {"abrir_cajon", Json::object()}};
    std::vector<std::future<Resultado>> respuestas;
    for (const auto& [comando, argumentos] : llamadas)
        respuestas.push_back(c.app.invocar(prueba::vista_de_caja, comando, argumentos));
    for (std::size_t i = 0; i < respuestas.size(); ++i)
        EXPECT_EQ(prueba::obtener(respuestas[i]), prueba::nulo) << llamadas[i].first;

    EXPECT_EQ(en_la_cola.get(), (std::vector<std::string>{*bytes, pulso}));
    EXPECT_EQ(en_el_puerto.get(), *bytes + pulso);
}

// The private server's process, stopped (as a hung cupsd is) until the end of the scope.
struct ServidorParado {
    pid_t pid;
    ServidorParado() {
        const char* texto = std::getenv("QUENLORA_CUPSD_PID");
        pid = texto != nullptr ? static_cast<pid_t>(std::atoi(texto)) : 0;
        if (pid > 0) ::kill(pid, SIGSTOP);
    }
    ~ServidorParado() {
        if (pid > 0) ::kill(pid, SIGCONT);
    }
};

// The longest time the main thread took to run a posted no-op while `futuro` was pending.
std::chrono::milliseconds mayor_espera_del_hilo_principal(memoria::AplicacionEnMemoria& app,
                                                          std::future<Resultado>& futuro) {
    std::chrono::steady_clock::duration mayor{};
    while (futuro.wait_for(20ms) != std::future_status::ready) {
        const auto inicio = std::chrono::steady_clock::now();
        std::promise<void> hecho;
        auto llegado = hecho.get_future();
        app.hilo_principal().publicar([&hecho] { hecho.set_value(); });
        llegado.wait();
        mayor = std::max(mayor, std::chrono::steady_clock::now() - inicio);
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(mayor);
}

TEST(ColasCups, UnServidorColgadoDaUnErrorEnSegundosSinPararElHiloPrincipal) {
    Receptor receptor;
    crear_cola("recibos", receptor.puerto);
    prueba::ConCaja c;
    c.app.colas_en_memoria().reenviar_a(std::make_shared<escritorio::ColasCups>());
    c.escribir_caja(R"({"impresora": {"tipo": "cola", "nombre": "recibos"}})");
    const Json ticket =
        json::leer(archivo::leer(std::string(QUENLORA_DATOS_PRUEBA "/caja/ticket_qr.json")).value())
            .value();
    ServidorParado parado;
    ASSERT_GT(parado.pid, 0) << "run through tests/linux/con_cups.sh";
    for (const auto& [comando, argumentos] : std::vector<std::pair<std::string, Json>>{
             {"listar_impresoras", Json::object()},
             {"imprimir_documento", {{"documento", ticket}}}}) {
        SCOPED_TRACE(comando);
        const auto inicio = std::chrono::steady_clock::now();
        auto futuro = c.app.invocar(prueba::vista_de_caja, comando, argumentos);
        const auto espera = mayor_espera_del_hilo_principal(c.app, futuro);
        const auto tardado = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - inicio);
        const Resultado r = futuro.get();
        std::printf("%s with the server stopped: answered in %lld ms, longest main-thread "
                    "stall %lld ms: %s\n",
                    comando.c_str(), static_cast<long long>(tardado.count()),
                    static_cast<long long>(espera.count()),
                    r ? "(no error)" : json::compacto(r.error()).c_str());
        EXPECT_FALSE(r) << json::compacto(*r);
        // Each call gives up 8 s after it began. The bounds are far from what a busy machine
        // adds and from the faults they catch: libcups left to its own waits holds a call for a
        // minute at each, and a call made on the main thread stalls it for all its 8 s.
        EXPECT_LT(tardado, 40s);
        EXPECT_LT(espera, 4s);
    }
}

} // namespace
} // namespace quenlora
