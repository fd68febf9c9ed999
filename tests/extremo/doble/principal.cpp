// The web-panel double of the end-to-end suite, as its own process:
//   doble_extremo --hosts                 the host names of its sites, one a line
//   doble_extremo --bytes FILE.esc        the bytes of an annotated printer fixture
//   doble_extremo --datos DIR --ca FILE --recibos DIR
// serves every site of the table over TLS on 127.0.0.1:443 (the hosts must lead there) with a
// certificate from a test authority made now, whose certificate goes to FILE once it listens;
// and takes receipt-printer jobs on 127.0.0.1:9100, each connection's bytes kept whole in
// DIR/trabajo-N.bin. Runs until SIGTERM or SIGINT.

#include <csignal>
#include <cstdio>
#include <iostream>
#include <set>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/archivo.hpp"
#include "caja/bytes_anotados.hpp"
#include "sitio.hpp"

namespace quenlora::prueba::extremo {
namespace {

std::vector<std::string> hosts() {
    std::set<std::string> unicos;
    for (const auto& s : tabla_de_sitios())
        unicos.insert(s.host);
    return {unicos.begin(), unicos.end()};
}

std::optional<RespuestaDePrueba> atender(const PeticionRecibida& p, EstadoDelPanel& estado) {
    const std::string host = host_de(p);
    for (const auto& s : tabla_de_sitios()) {
        if (s.host != host || s.metodo != p.metodo) continue;
        const bool coincide = p.ruta == s.ruta || (s.prefijo && p.ruta.starts_with(s.ruta + "/"));
        if (coincide) {
            auto r = s.manejador(p, estado);
            std::cerr << p.metodo << " https://" << host << p.destino << " -> " << r.estado
                      << std::endl;
            return r;
        }
    }
    std::cerr << p.metodo << " https://" << host << p.destino << " -> 404" << std::endl;
    return std::nullopt;
}

bool escribir_entero(const std::filesystem::path& ruta, const std::string& texto) {
    return archivo::escribir_atomico(ruta, texto).has_value();
}

// Receipt printer on 127.0.0.1:9100: what each connection sends, kept whole once it closes.
void recibir_trabajos(const std::filesystem::path& carpeta) {
    const int oyente = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int si = 1;
    ::setsockopt(oyente, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    dir.sin_port = htons(9100);
    if (::bind(oyente, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 ||
        ::listen(oyente, 8) != 0) {
        std::perror("impresora de recibos");
        std::exit(1);
    }
    for (int n = 1;; ++n) {
        const int s = ::accept4(oyente, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0) continue;
        std::string bytes;
        char bloque[4096];
        for (ssize_t leidos; (leidos = ::read(s, bloque, sizeof bloque)) > 0;)
            bytes.append(bloque, static_cast<std::size_t>(leidos));
        ::close(s);
        escribir_entero(carpeta / ("trabajo-" + std::to_string(n) + ".bin"), bytes);
        std::cerr << "impresora: trabajo " << n << " de " << bytes.size() << " bytes" << std::endl;
    }
}

int servir(const std::filesystem::path& datos, const std::filesystem::path& ca,
           const std::filesystem::path& recibos) {
    sigset_t senales;
    sigemptyset(&senales);
    sigaddset(&senales, SIGTERM);
    sigaddset(&senales, SIGINT);
    pthread_sigmask(SIG_BLOCK, &senales, nullptr);

    EstadoDelPanel estado;
    estado.datos = datos;
    AutoridadDePrueba autoridad;
    ServidorDePrueba servidor(autoridad.emitir_para(hosts()), 443);
    servidor.responder_con([&estado](const PeticionRecibida& p) { return atender(p, estado); });
    std::thread(recibir_trabajos, recibos).detach();
    if (!escribir_entero(ca, autoridad.certificado_pem())) {
        std::cerr << "no se pudo escribir " << ca << std::endl;
        return 1;
    }
    int recibida = 0;
    sigwait(&senales, &recibida);
    // The receipt thread blocks in accept: leave without waiting for it.
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace
} // namespace quenlora::prueba::extremo

int main(int argc, char** argv) {
    using namespace quenlora::prueba::extremo;
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 1 && a[0] == "--hosts") {
        for (const auto& h : hosts())
            std::cout << h << "\n";
        return 0;
    }
    if (a.size() == 2 && a[0] == "--bytes") {
        auto fuente = quenlora::archivo::leer(a[1]);
        auto bytes = fuente ? quenlora::prueba::leer_bytes_anotados(*fuente)
                            : std::unexpected(std::string("no se pudo leer"));
        if (!bytes) {
            std::cerr << a[1] << ": " << bytes.error() << std::endl;
            return 1;
        }
        std::cout << *bytes;
        return 0;
    }
    if (a.size() == 6 && a[0] == "--datos" && a[2] == "--ca" && a[4] == "--recibos")
        return servir(a[1], a[3], a[5]);
    std::cerr << "uso: doble_extremo --hosts | --bytes ARCHIVO | --datos DIR --ca ARCHIVO "
                 "--recibos DIR"
              << std::endl;
    return 2;
}
