#pragma once
// The program's HTTP client (libcurl with OpenSSL) and the reader that takes a response body
// only up to a byte limit. The client knows nothing of the endpoints: callers build the
// requests and decide what a failure means to the person.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/carpetas.hpp"

namespace quenlora {

struct CabeceraHttp {
    std::string nombre;
    std::string valor;

    bool operator==(const CabeceraHttp&) const = default;
};

enum class MetodoHttp : std::uint8_t { get, post };

struct PeticionHttp {
    MetodoHttp metodo = MetodoHttp::get;
    std::string url;
    // Sent as given; the client adds only what HTTP itself needs (Host, Content-Length).
    std::vector<CabeceraHttp> cabeceras;
    // Sent with a POST.
    std::string cuerpo;
    // Replaces the client's whole-request time-out for this request alone.
    std::optional<std::chrono::milliseconds> espera;
    // False: a 3xx answer is the final answer, whatever the client's setting; for requests
    // whose body must reach no one but the address given.
    bool seguir_redirecciones = true;
    // True: https is the only protocol, for the address given and for every redirect, so a
    // request that must not travel in the clear never does (a redirect to http fails).
    bool solo_https = false;
};

struct ErrorHttp {
    // The time-out of the request ran out (while connecting, waiting or reading the body).
    bool tiempo_agotado = false;
    // The client's description of the failure.
    std::string texto;
};

struct OpcionesClienteHttp {
    // From the start of a request, connecting included, until its body has been read to the end.
    std::chrono::milliseconds espera_total{20'000};
    // Redirects followed in a row; none: a 3xx answer is an ordinary answer.
    std::optional<unsigned> redirecciones = 10;
    // How long an idle connection is kept for reuse.
    std::chrono::seconds conexiones_inactivas{90};
    // PEM certificates trusted in place of the system's certificate store.
    std::optional<std::string> raices_pem;
    // Where HTTP_PROXY, HTTPS_PROXY, ALL_PROXY and NO_PROXY (or their lower-case forms) are
    // read, once, when the client is built. Empty: the process environment.
    Entorno entorno;
};

class RespuestaHttp;

// A cheap handle: copies share one client, its settings and its idle connections. Usable from
// several threads at once.
class ClienteHttp {
  public:
    static std::expected<ClienteHttp, std::string> crear(OpcionesClienteHttp opciones = {});

    // Sends the request and answers as soon as the final response's headers have arrived
    // (redirects already followed); its body is read from the answer. No answer is an error.
    std::expected<RespuestaHttp, ErrorHttp> enviar(const PeticionHttp& peticion) const;

    // Whether two handles lead to the same client.
    bool operator==(const ClienteHttp& otro) const { return estado_ == otro.estado_; }

    struct Estado;

  private:
    explicit ClienteHttp(std::shared_ptr<Estado> estado) : estado_(std::move(estado)) {}
    std::shared_ptr<Estado> estado_;
};

// A received response: status and headers read, the body still on the wire. Dropping it before
// the end of its body closes its connection.
class RespuestaHttp {
  public:
    struct Transferencia;
    explicit RespuestaHttp(std::unique_ptr<Transferencia> transferencia);
    RespuestaHttp(RespuestaHttp&&) noexcept;
    RespuestaHttp& operator=(RespuestaHttp&&) noexcept;
    ~RespuestaHttp();

    std::uint16_t estado() const;
    // In the order received.
    const std::vector<CabeceraHttp>& cabeceras() const;
    // The first header of that name (compared without regard to case).
    std::optional<std::string_view> cabecera(std::string_view nombre) const;
    // The Content-Length the response announces, when it announces one.
    std::optional<std::uint64_t> longitud_anunciada() const;

    // The next piece of the body (never empty), none at the end of the body, or the failure
    // that ended the reading.
    std::expected<std::optional<std::string>, ErrorHttp> siguiente_trozo();
    // The rest of the body; only the request's time-out bounds it.
    std::expected<std::string, ErrorHttp> leer_todo();

  private:
    std::unique_ptr<Transferencia> t_;
};

// The one client of the process, built on the first call (once, even when several threads
// ask at the same time) with the default settings; later calls answer the same client, or the
// same text of the failure to build it.
std::expected<ClienteHttp, std::string> cliente_http_compartido();

// The whole body when it fits in `limite` bytes; none when the response announces a longer
// one (nothing of it is read then), when the bytes received would pass the limit, or when the
// reading fails. The response is consumed either way.
std::optional<std::string> leer_cuerpo_limitado(RespuestaHttp respuesta, std::uint64_t limite);

} // namespace quenlora
