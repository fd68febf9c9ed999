// The till's printing path: rendering a 100-line receipt to printer bytes, and one whole send
// of a receipt to a raw CUPS queue (job creation, the bytes, the server's hand-over to the
// queue's socket device). The second needs a CUPS server of its own: run through
// bench/medir-caja.sh, which starts one.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "caja/conexion.hpp"
#include "caja/impresion.hpp"
#include "plataforma/linux/colas_cups.hpp"
#include "plataforma/linux/puertos_termios.hpp"

namespace {

using namespace quenlora;

// Builds a ticket with `lineas` item lines, each named with its index so no two are alike. The
// totals, VAT group and payment are fixed strings and are not computed from the lines.
Ticket ticket_de(int lineas) {
    Ticket t;
    t.version = 1;
    t.tipo_factura = "F2";
    t.titulo = "Factura simplificada";
    t.numero = "T-2026-000123";
    t.fecha = "14/12/2026 10:31";
    t.emisor.nombre = "Cafetería La Plaza, S.L.";
    t.cliente.nombre = "Cliente de contado";
    for (int i = 0; i < lineas; ++i)
        t.lineas.push_back({"Café con leche y tostada " + std::to_string(i), "2", "3,40"});
    t.totales.grupos.push_back({"10", "309,09", "30,91"});
    t.totales.base_total = "309,09";
    t.totales.cuota_iva = "30,91";
    t.totales.cuota_recargo = "0.00";
    t.totales.retencion = "0.00";
    t.totales.total_factura = "340,00";
    t.pagos.push_back({"Efectivo", "340,00"});
    return t;
}

void RenderizarTicketDe100Lineas(benchmark::State& estado) {
    // The document is built once, outside the loop, so each iteration times only
    // `renderizar_documento`.
    const DocumentoImpresion documento = ticket_de(100);
    for (auto _ : estado) {
        // Taking the result into `DoNotOptimize` stops the compiler from dropping the render as
        // unused.
        auto bytes = renderizar_documento(documento, 42);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(RenderizarTicketDe100Lineas);

// Takes every connection the queue's device makes and drains it.
class Receptor {
  public:
    // Binds loopback with port 0 (the zeroed `sockaddr_in`), so the kernel picks a free port,
    // which `getsockname` then reads back into `a`. Any failure in bind, listen or getsockname
    // aborts the whole process.
    Receptor() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &largo) != 0)
            std::abort();
        puerto_ = ntohs(a.sin_port);
        // Serves one connection at a time: it accepts, reads until end of stream or an error,
        // discards the bytes and closes. The 100 ms poll timeout makes the loop recheck `fin_` at
        // least that often while idle.
        hilo_ = std::thread([this] {
            char bloque[4096];
            while (!fin_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 100) <= 0) continue;
                const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                while (c >= 0 && ::read(c, bloque, sizeof bloque) > 0) {
                }
                if (c >= 0) ::close(c);
            }
        });
    }
    // `fin_` must be set before `join`. The thread notices it within one poll timeout, but only
    // while it is not blocked reading an open connection. The listening socket is closed only
    // after the thread has stopped using it.
    ~Receptor() {
        fin_ = true;
        hilo_.join();
        ::close(fd_);
    }
    std::uint16_t puerto() const { return puerto_; }

  private:
    int fd_ = -1;
    std::uint16_t puerto_ = 0;
    std::atomic<bool> fin_{false};
    std::thread hilo_;
};

// The queue "banco" is created with `lpadmin` against the server named in `CUPS_SERVER`. Its
// socket device points at this run's `Receptor` port, and `-E` enables it. The receptor is
// declared first so the port is known, and it lives until the function returns.
void ImprimirTicketEnColaCups(benchmark::State& estado) {
    const char* servidor = std::getenv("CUPS_SERVER");
    if (servidor == nullptr) {
        estado.SkipWithError("sin CUPS_SERVER: ejecútalo con bench/medir-caja.sh");
        return;
    }
    Receptor receptor;
    const std::string orden =
        "/usr/sbin/lpadmin -h '" + std::string(servidor) +
        "' -p banco -v socket://127.0.0.1:" + std::to_string(receptor.puerto()) + " -E";
    if (std::system(orden.c_str()) != 0) {
        estado.SkipWithError("lpadmin falló");
        return;
    }
    escritorio::ColasCups colas;
    escritorio::PuertosTermios puertos;
    // The 20-line ticket is rendered once, so only the send (job creation, bytes, hand-over) is
    // inside the timed loop.
    const auto bytes = renderizar_documento(ticket_de(20), 42).value();
    for (auto _ : estado) {
        auto r = enviar_a_impresora(Cola{"banco"}, bytes, colas, puertos);
        // A failed send marks the benchmark as skipped with the error text, and the loop ends at
        // its next check.
        if (!r) estado.SkipWithError(r.error().c_str());
    }
}
BENCHMARK(ImprimirTicketEnColaCups)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
