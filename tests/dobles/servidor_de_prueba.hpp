#pragma once
// An HTTP/1.1 server on 127.0.0.1 that stands in for the web panel (over TLS, with a
// certificate from a test authority) or, without TLS, for a plain server or an HTTP proxy
// (a proxied request arrives with its absolute address as the target; the double answers it
// itself and never connects anywhere). It records every request and answers from a script.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "dobles/autoridad_de_prueba.hpp"

typedef struct ssl_ctx_st SSL_CTX;

namespace quenlora::prueba {

using Pares = std::vector<std::pair<std::string, std::string>>;

struct PeticionRecibida {
    std::string metodo;
    std::string destino;  // the request target as sent: "/a?b=1", or "http://host/a" via a proxy
    std::string ruta;     // its path, without the query
    std::string consulta; // its query, without "?"
    Pares cabeceras;      // in the order received
    std::string cuerpo;   // the raw body
    Pares formulario;     // the decoded pairs, in order, of a form-encoded body

    // The first header of that name (compared without regard to case).
    std::optional<std::string> cabecera(std::string_view nombre) const;
};

// How the body travels.
enum class Entrega {
    con_longitud, // Content-Length
    por_trozos,   // Transfer-Encoding: chunked
    hasta_cerrar, // neither: the body ends when the server closes the connection
};

enum class Retencion {
    ninguna,
    respuesta, // nothing is sent until the test releases it
    cuerpo,    // the status and headers are sent, the body waits for the release
};

struct RespuestaDePrueba {
    int estado = 200;
    // Sent exactly as given; the double adds only the framing header of the delivery.
    Pares cabeceras;
    std::string cuerpo;
    Entrega entrega = Entrega::con_longitud;
    // Waited before anything is sent.
    std::chrono::milliseconds demora{0};
    // Drop the connection after this many bytes of the body (the framing still announces it
    // whole).
    std::optional<std::size_t> cortar_tras;
    Retencion retener = Retencion::ninguna;
};

struct SinTls {};
inline constexpr SinTls sin_tls{};

class ServidorDePrueba {
  public:
    // Over TLS, with a certificate for 127.0.0.1 and localhost signed by `autoridad`.
    explicit ServidorDePrueba(const AutoridadDePrueba& autoridad);
    explicit ServidorDePrueba(SinTls);
    // Over TLS with that certificate, on that port of 127.0.0.`octeto` (0: any free one).
    ServidorDePrueba(const CredencialTls& credencial, std::uint16_t puerto,
                     std::uint8_t octeto = 1);
    // Over TLS as above, on 127.0.0.`octeto`: a site on another host for the program, whose
    // certificate a client must accept for that address itself.
    ServidorDePrueba(const AutoridadDePrueba& autoridad, std::uint8_t octeto);
    ~ServidorDePrueba();
    ServidorDePrueba(const ServidorDePrueba&) = delete;
    ServidorDePrueba& operator=(const ServidorDePrueba&) = delete;

    std::uint16_t puerto() const { return puerto_; }
    // "https://127.0.0.1:PORT" (or "http://...", or another 127.0.0.N), without a final "/".
    std::string origen() const;
    // The server's own certificate in PEM (empty without TLS), for a client that trusts this
    // one server only.
    const std::string& certificado_pem() const { return certificado_pem_; }

    // The answer to every request of that method and path, unless one is queued for it.
    void responder(std::string metodo, std::string ruta, RespuestaDePrueba respuesta);
    // An answer used once, before the fixed one; several are used in the order queued.
    void encolar(std::string metodo, std::string ruta, RespuestaDePrueba respuesta);
    // A request without a scripted answer goes to this function, called outside the server's
    // lock (from the connection's thread); when it answers none, or none is set, it gets 404
    // with an empty body.
    using Manejador = std::function<std::optional<RespuestaDePrueba>(const PeticionRecibida&)>;
    void responder_con(Manejador manejador);

    std::vector<PeticionRecibida> peticiones() const;
    // Releases every answer held so far.
    void liberar();
    // Wait (up to `limite`) until that many requests have arrived / answers are held.
    bool esperar_peticiones(std::size_t n,
                            std::chrono::milliseconds limite = std::chrono::seconds(120));
    bool esperar_retenidas(std::size_t n,
                           std::chrono::milliseconds limite = std::chrono::seconds(120));

    class Conexion;

  private:
    void arrancar(std::uint16_t puerto = 0);
    void aceptar();
    void atender(int socket);
    RespuestaDePrueba elegir(const PeticionRecibida& peticion);
    bool esperar_liberacion();
    bool dormir(std::chrono::milliseconds demora);
    enum class Fin { seguir, cerrar, cortar };
    Fin enviar(Conexion& conexion, const RespuestaDePrueba& respuesta);

    std::uint8_t octeto_ = 1;
    SSL_CTX* tls_ = nullptr;
    std::string certificado_pem_;
    int oyente_ = -1;
    std::uint16_t puerto_ = 0;
    std::thread aceptador_;

    mutable std::mutex mutex_;
    std::condition_variable cambio_;
    bool parando_ = false;
    std::vector<std::thread> conexiones_;
    std::set<int> abiertos_;
    std::map<std::pair<std::string, std::string>, RespuestaDePrueba> fijas_;
    std::map<std::pair<std::string, std::string>, std::deque<RespuestaDePrueba>> en_cola_;
    std::vector<PeticionRecibida> peticiones_;
    Manejador manejador_;
    std::uint64_t liberaciones_ = 0;
    std::size_t retenidas_ = 0;
};

} // namespace quenlora::prueba
