/*
 * Runs the test HTTP server: a listening socket on 127.0.0.N, one acceptor thread, and one thread
 * per connection that parses requests with Conexion, picks an answer with elegir and writes it
 * with enviar. Answers come from the route's queue, then the fixed map, then the handler, else
 * 404. One mutex guards the script, the request log, the open sockets and the hold counters; one
 * condition variable wakes waiters on new requests, held answers, releases and shutdown. The
 * destructor stops everything, then joins all threads before freeing the TLS context.
 */
#include "dobles/servidor_de_prueba.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/ascii.hpp"
#include "base/http.hpp"

namespace quenlora::prueba {
namespace {

// Limit on buffered bytes while looking for the end of the header block or a chunk-size line; once
// passed, the request is dropped.
constexpr std::size_t cabecera_max = 64 * 1024;

std::string_view recortar(std::string_view s) {
    return ascii::recortar(s, ascii::es_blanco);
}

// application/x-www-form-urlencoded parsing: "+" is a space, a bad "%" sequence stays as is.
std::string decodificar_componente(std::string_view s) {
    std::string r;
    // Example: "a+b%2c%zz" decodes to "a b,%zz": the valid escape becomes one byte and the bad one
    // is copied as it stands.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            r.push_back(' ');
        } else if (s[i] == '%' && i + 2 < s.size() && ascii::es_hex(s[i + 1]) &&
                   ascii::es_hex(s[i + 2])) {
            r.push_back(
                static_cast<char>(ascii::valor_hex(s[i + 1]) * 16 + ascii::valor_hex(s[i + 2])));
            i += 2;
        } else {
            r.push_back(s[i]);
        }
    }
    return r;
}

// Splits on '&' only; empty parts, as in "a=1&&b", are skipped, a part without '=' gives its name
// with an empty value, and repeated names stay as separate pairs in order.
Pares decodificar_formulario(std::string_view cuerpo) {
    Pares pares;
    while (!cuerpo.empty()) {
        auto amp = cuerpo.find('&');
        auto parte = cuerpo.substr(0, amp);
        cuerpo = amp == std::string_view::npos ? std::string_view{} : cuerpo.substr(amp + 1);
        if (parte.empty()) continue;
        auto igual = parte.find('=');
        auto nombre = parte.substr(0, igual);
        auto valor = igual == std::string_view::npos ? std::string_view{} : parte.substr(igual + 1);
        pares.emplace_back(decodificar_componente(nombre), decodificar_componente(valor));
    }
    return pares;
}

// A status not listed still gets a non-empty phrase, so the status line keeps its three parts.
std::string_view motivo(int estado) {
    switch (estado) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Respuesta";
    }
}

// Lowercase hexadecimal without prefix, the form of a chunk-size line: 26 gives "1a".
std::string hex(std::size_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%zx", n);
    return buf;
}

} // namespace

// A linear scan in the order received, so the first of repeated headers wins.
std::optional<std::string> PeticionRecibida::cabecera(std::string_view nombre) const {
    for (const auto& [n, v] : cabeceras) {
        if (ascii::iguales_sin_mayusculas(n, nombre)) return v;
    }
    return std::nullopt;
}

// One accepted connection, plain or TLS, with a read buffer.
class ServidorDePrueba::Conexion {
  public:
    // With a context, the TLS handshake runs here on the connection's thread; a failed one marks
    // the connection not valid, so atender reads nothing and cerrar skips close_notify.
    Conexion(int socket, SSL_CTX* tls) : socket_(socket) {
        if (tls == nullptr) return;
        ssl_ = SSL_new(tls);
        if (ssl_ == nullptr || SSL_set_fd(ssl_, socket) != 1 || SSL_accept(ssl_) != 1) {
            ERR_clear_error();
            valida_ = false;
        }
    }
    ~Conexion() {
        if (ssl_ != nullptr) SSL_free(ssl_);
    }
    Conexion(const Conexion&) = delete;
    Conexion& operator=(const Conexion&) = delete;

    bool valida() const { return valida_; }

    // Loops because send and SSL_write may take fewer bytes than asked; MSG_NOSIGNAL keeps a
    // vanished peer from raising SIGPIPE. Any failure returns false, and enviar then cuts the
    // connection.
    bool escribir(std::string_view datos) {
        while (!datos.empty()) {
            long n = 0;
            if (ssl_ != nullptr) {
                n = SSL_write(ssl_, datos.data(), static_cast<int>(datos.size()));
            } else {
                n = ::send(socket_, datos.data(), datos.size(), MSG_NOSIGNAL);
            }
            if (n <= 0) {
                if (ssl_ == nullptr && errno == EINTR) continue;
                ERR_clear_error();
                return false;
            }
            datos.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // The next request on the connection; none at its end or on a malformed request.
    std::optional<PeticionRecibida> leer_peticion() {
        std::size_t fin_cabecera;
        // Bytes after the blank line stay in pendiente_ for the body or for the next request on
        // the same connection.
        while ((fin_cabecera = pendiente_.find("\r\n\r\n")) == std::string::npos) {
            if (pendiente_.size() > cabecera_max || !llenar()) return std::nullopt;
        }
        std::string_view cabeza(pendiente_.data(), fin_cabecera);
        PeticionRecibida p;
        auto fin_linea = cabeza.find("\r\n");
        auto linea = cabeza.substr(0, fin_linea);
        auto e1 = linea.find(' ');
        auto e2 = linea.rfind(' ');
        // The request line needs at least two spaces; e1 and e2 are the first and last, so the
        // target is everything between them and the version follows the last.
        if (e1 == std::string_view::npos || e2 == e1) return std::nullopt;
        p.metodo = linea.substr(0, e1);
        p.destino = linea.substr(e1 + 1, e2 - e1 - 1);
        std::string_view ruta = p.destino;
        for (std::string_view esquema : {"http://", "https://"}) {
            if (ruta.starts_with(esquema)) {
                ruta.remove_prefix(esquema.size());
                auto barra = ruta.find_first_of("/?");
                ruta = barra == std::string_view::npos ? std::string_view{} : ruta.substr(barra);
            }
        }
        auto interrogacion = ruta.find('?');
        p.ruta = ruta.substr(0, interrogacion);
        if (p.ruta.empty()) p.ruta = "/";
        if (interrogacion != std::string_view::npos) p.consulta = ruta.substr(interrogacion + 1);

        auto resto =
            fin_linea == std::string_view::npos ? std::string_view{} : cabeza.substr(fin_linea + 2);
        while (!resto.empty()) {
            auto fin = resto.find("\r\n");
            auto l = resto.substr(0, fin);
            resto = fin == std::string_view::npos ? std::string_view{} : resto.substr(fin + 2);
            auto dos_puntos = l.find(':');
            // A single header line without ':' rejects the whole request.
            if (dos_puntos == std::string_view::npos) return std::nullopt;
            p.cabeceras.emplace_back(std::string(l.substr(0, dos_puntos)),
                                     std::string(recortar(l.substr(dos_puntos + 1))));
        }
        // Consumes the header block and its blank line, leaving the body at the front of the
        // buffer.
        pendiente_.erase(0, fin_cabecera + 4);

        // Chunked takes precedence over Content-Length; with neither, the request has an empty
        // body and nothing more is read for it.
        auto codificacion = p.cabecera("Transfer-Encoding");
        if (codificacion && ascii::iguales_sin_mayusculas(*codificacion, "chunked")) {
            if (!leer_trozos(p.cuerpo)) return std::nullopt;
        } else if (auto longitud = p.cabecera("Content-Length")) {
            std::size_t n = 0;
            try {
                // A length that does not start with a number drops the connection.
                n = std::stoull(*longitud);
            } catch (...) {
                return std::nullopt;
            }
            if (!leer_exacto(n, p.cuerpo)) return std::nullopt;
        }
        if (auto tipo = p.cabecera("Content-Type")) {
            // Only the media type before any parameter counts, so
            // "application/x-www-form-urlencoded; charset=utf-8" is still decoded.
            auto base = recortar(std::string_view(*tipo).substr(0, tipo->find(';')));
            if (ascii::iguales_sin_mayusculas(base, "application/x-www-form-urlencoded")) {
                p.formulario = decodificar_formulario(p.cuerpo);
            }
        }
        return p;
    }

    void cerrar(bool ordenado) {
        // close_notify goes out only on an orderly end of a connection whose handshake succeeded;
        // the error queue is cleared either way so it does not spill into later OpenSSL calls on
        // this thread.
        if (ssl_ != nullptr && ordenado && valida_) SSL_shutdown(ssl_);
        ERR_clear_error();
    }

  private:
    // Reads one block of up to 16 KiB; only a plain recv interrupted by a signal is retried, and
    // end of stream, error or TLS failure all return false.
    bool llenar() {
        char buf[16 * 1024];
        long n = 0;
        do {
            n = ssl_ != nullptr ? SSL_read(ssl_, buf, sizeof buf)
                                : ::recv(socket_, buf, sizeof buf, 0);
        } while (n < 0 && ssl_ == nullptr && errno == EINTR);
        if (n <= 0) {
            ERR_clear_error();
            return false;
        }
        pendiente_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    bool leer_exacto(std::size_t n, std::string& destino) {
        while (pendiente_.size() < n) {
            if (!llenar()) return false;
        }
        // Takes exactly n bytes; anything beyond stays buffered for what follows.
        destino.append(pendiente_, 0, n);
        pendiente_.erase(0, n);
        return true;
    }

    bool leer_linea(std::string& linea) {
        std::size_t fin;
        while ((fin = pendiente_.find("\r\n")) == std::string::npos) {
            if (pendiente_.size() > cabecera_max || !llenar()) return false;
        }
        linea = pendiente_.substr(0, fin);
        pendiente_.erase(0, fin + 2);
        return true;
    }

    // Each chunk is a hex size line (extensions after ';' ignored), that many bytes and an empty
    // line; size 0 ends the body after trailer lines, which are read and discarded.
    bool leer_trozos(std::string& destino) {
        while (true) {
            std::string linea;
            if (!leer_linea(linea)) return false;
            std::size_t n = 0;
            try {
                n = std::stoull(linea.substr(0, linea.find(';')), nullptr, 16);
            } catch (...) {
                return false;
            }
            if (n == 0) {
                // Trailers, up to the empty line.
                do {
                    if (!leer_linea(linea)) return false;
                } while (!linea.empty());
                return true;
            }
            std::string fin;
            if (!leer_exacto(n, destino) || !leer_linea(fin) || !fin.empty()) return false;
        }
    }

    int socket_;
    SSL* ssl_ = nullptr;
    bool valida_ = true;
    std::string pendiente_;
};

// Port 0 lets the system pick a free port on 127.0.0.1.
ServidorDePrueba::ServidorDePrueba(const AutoridadDePrueba& autoridad)
    : ServidorDePrueba(autoridad.emitir_para_localhost(), 0) {}

ServidorDePrueba::ServidorDePrueba(const AutoridadDePrueba& autoridad, std::uint8_t octeto)
    : ServidorDePrueba(autoridad.emitir_para_localhost(), 0, octeto) {}

ServidorDePrueba::ServidorDePrueba(const CredencialTls& credencial, std::uint16_t puerto,
                                   std::uint8_t octeto)
    : octeto_(octeto) {
    certificado_pem_ = credencial.certificado_pem;
    // The server owns this context: it is freed here or in arrancar when setup fails, otherwise in
    // the destructor.
    tls_ = SSL_CTX_new(TLS_server_method());
    if (tls_ == nullptr) throw std::runtime_error("servidor de prueba: sin contexto TLS");
    SSL_CTX_set_min_proto_version(tls_, TLS1_2_VERSION);
    auto cargar = [](const std::string& pem) {
        return BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    };
    BIO* bio_cert = cargar(credencial.certificado_pem);
    X509* cert = PEM_read_bio_X509(bio_cert, nullptr, nullptr, nullptr);
    BIO_free(bio_cert);
    BIO* bio_clave = cargar(credencial.clave_pem);
    EVP_PKEY* clave = PEM_read_bio_PrivateKey(bio_clave, nullptr, nullptr, nullptr);
    BIO_free(bio_clave);
    // Short-circuits, so a PEM that fails to parse never reaches the context.
    const bool ok =
        cert != nullptr && clave != nullptr && SSL_CTX_use_certificate(tls_, cert) == 1 &&
        SSL_CTX_use_PrivateKey(tls_, clave) == 1 && SSL_CTX_check_private_key(tls_) == 1;
    // The context keeps its own references once loaded, so the local ones are released in every
    // case; both free functions accept null.
    X509_free(cert);
    EVP_PKEY_free(clave);
    if (!ok) {
        SSL_CTX_free(tls_);
        throw std::runtime_error("servidor de prueba: certificado no válido");
    }
    arrancar(puerto);
}

// Plain HTTP: tls_ stays null, which makes Conexion skip the handshake and origen() say "http".
ServidorDePrueba::ServidorDePrueba(SinTls) {
    arrancar();
}

void ServidorDePrueba::arrancar(std::uint16_t puerto) {
    // A client that hangs up while an answer is written must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    oyente_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl((INADDR_LOOPBACK & 0xFFFFFF00u) | octeto_);
    dir.sin_port = htons(puerto);
    socklen_t largo = sizeof dir;
    const int si = 1;
    // SO_REUSEADDR lets a fixed port be bound again while an earlier socket on it lingers in
    // TIME_WAIT.
    if (oyente_ >= 0) ::setsockopt(oyente_, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
    if (oyente_ < 0 || ::bind(oyente_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 ||
        ::listen(oyente_, 64) != 0 ||
        ::getsockname(oyente_, reinterpret_cast<sockaddr*>(&dir), &largo) != 0) {
        if (oyente_ >= 0) ::close(oyente_);
        if (tls_ != nullptr) SSL_CTX_free(tls_);
        throw std::runtime_error("servidor de prueba: no se pudo escuchar en 127.0.0." +
                                 std::to_string(octeto_));
    }
    // getsockname reports the port the system chose when 0 was asked.
    puerto_ = ntohs(dir.sin_port);
    // The acceptor starts only once the port is known, so puerto() and origen() hold as soon as
    // the constructor returns.
    aceptador_ = std::thread([this] { aceptar(); });
}

// Shutting down every open socket under the lock wakes connection threads blocked in a read, and
// parando_ makes delays and held answers give up; shutting down the listener ends the blocking
// accept4.
ServidorDePrueba::~ServidorDePrueba() {
    {
        std::lock_guard bloqueo(mutex_);
        parando_ = true;
        for (int s : abiertos_)
            ::shutdown(s, SHUT_RDWR);
    }
    cambio_.notify_all();
    ::shutdown(oyente_, SHUT_RDWR);
    aceptador_.join();
    // No new connection threads after the acceptor has ended.
    for (auto& hilo : conexiones_)
        hilo.join();
    ::close(oyente_);
    if (tls_ != nullptr) SSL_CTX_free(tls_);
}

std::string ServidorDePrueba::origen() const {
    return std::string(tls_ != nullptr ? "https" : "http") + "://127.0.0." +
           std::to_string(octeto_) + ":" + std::to_string(puerto_);
}

// Replaces any earlier fixed answer for the pair; the key is the path without its query, so every
// query string on that path shares it.
void ServidorDePrueba::responder(std::string metodo, std::string ruta, RespuestaDePrueba r) {
    std::lock_guard bloqueo(mutex_);
    fijas_[{std::move(metodo), std::move(ruta)}] = std::move(r);
}

void ServidorDePrueba::encolar(std::string metodo, std::string ruta, RespuestaDePrueba r) {
    std::lock_guard bloqueo(mutex_);
    en_cola_[{std::move(metodo), std::move(ruta)}].push_back(std::move(r));
}

// A copy, so the test can inspect it while requests keep arriving.
std::vector<PeticionRecibida> ServidorDePrueba::peticiones() const {
    std::lock_guard bloqueo(mutex_);
    return peticiones_;
}

// Each release bumps a generation counter; every answer held at that moment sees it change and
// proceeds, while answers held afterwards wait for the next release.
void ServidorDePrueba::liberar() {
    {
        std::lock_guard bloqueo(mutex_);
        ++liberaciones_;
    }
    cambio_.notify_all();
}

// false when the limit passes first.
bool ServidorDePrueba::esperar_peticiones(std::size_t n, std::chrono::milliseconds limite) {
    std::unique_lock bloqueo(mutex_);
    return cambio_.wait_for(bloqueo, limite, [&] { return peticiones_.size() >= n; });
}

bool ServidorDePrueba::esperar_retenidas(std::size_t n, std::chrono::milliseconds limite) {
    std::unique_lock bloqueo(mutex_);
    return cambio_.wait_for(bloqueo, limite, [&] { return retenidas_ >= n; });
}

// The lock is taken after accept4 so checking parando_ and registering the socket cannot
// interleave with the destructor's shutdown sweep; a socket accepted during shutdown is closed
// here instead of served, and a failed accept4 is retried at once.
void ServidorDePrueba::aceptar() {
    while (true) {
        int s = ::accept4(oyente_, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard bloqueo(mutex_);
        if (parando_) {
            if (s >= 0) ::close(s);
            return;
        }
        if (s < 0) continue;
        abiertos_.insert(s);
        // Threads are kept until destruction, even after their connection ends.
        conexiones_.emplace_back([this, s] { atender(s); });
    }
}

void ServidorDePrueba::responder_con(Manejador manejador) {
    std::lock_guard bloqueo(mutex_);
    manejador_ = std::move(manejador);
}

// The request is logged and waiters woken before the answer is chosen, so even a request that gets
// 404 counts. A queued answer is moved out and used once; a fixed one is copied.
RespuestaDePrueba ServidorDePrueba::elegir(const PeticionRecibida& p) {
    Manejador manejador;
    {
        std::lock_guard bloqueo(mutex_);
        peticiones_.push_back(p);
        cambio_.notify_all();
        const std::pair clave{p.metodo, p.ruta};
        if (auto cola = en_cola_.find(clave); cola != en_cola_.end() && !cola->second.empty()) {
            RespuestaDePrueba r = std::move(cola->second.front());
            cola->second.pop_front();
            return r;
        }
        if (auto fija = fijas_.find(clave); fija != fijas_.end()) return fija->second;
        // Copied and called after the lock is released, so a slow handler does not stall other
        // connections and responder_con may replace it meanwhile.
        manejador = manejador_;
    }
    if (manejador)
        if (auto r = manejador(p)) return std::move(*r);
    RespuestaDePrueba no_esta;
    no_esta.estado = 404;
    return no_esta;
}

// Counts this answer as held for esperar_retenidas, then waits for any liberar that comes after;
// returns false when the server is stopping, which makes enviar cut the connection.
bool ServidorDePrueba::esperar_liberacion() {
    std::unique_lock bloqueo(mutex_);
    const auto generacion = liberaciones_;
    ++retenidas_;
    cambio_.notify_all();
    cambio_.wait(bloqueo, [&] { return parando_ || liberaciones_ != generacion; });
    --retenidas_;
    return !parando_;
}

// true when the whole delay passed, false when shutdown interrupted it.
bool ServidorDePrueba::dormir(std::chrono::milliseconds demora) {
    std::unique_lock bloqueo(mutex_);
    return !cambio_.wait_for(bloqueo, demora, [&] { return parando_; });
}

ServidorDePrueba::Fin ServidorDePrueba::enviar(Conexion& c, const RespuestaDePrueba& r) {
    // Order: the delay, the hold on the whole answer, the header block, then the hold on the body.
    if (r.demora.count() > 0 && !dormir(r.demora)) return Fin::cortar;
    if (r.retener == Retencion::respuesta && !esperar_liberacion()) return Fin::cortar;

    std::string cabeza =
        "HTTP/1.1 " + std::to_string(r.estado) + " " + std::string(motivo(r.estado)) + "\r\n";
    for (const auto& [n, v] : r.cabeceras)
        cabeza += n + ": " + v + "\r\n";
    switch (r.entrega) {
    case Entrega::con_longitud:
        cabeza += "Content-Length: " + std::to_string(r.cuerpo.size()) + "\r\n";
        break;
    case Entrega::por_trozos:
        cabeza += "Transfer-Encoding: chunked\r\n";
        break;
    case Entrega::hasta_cerrar:
        cabeza += "Connection: close\r\n";
        break;
    }
    cabeza += "\r\n";
    if (!c.escribir(cabeza)) return Fin::cortar;
    if (r.retener == Retencion::cuerpo && !esperar_liberacion()) return Fin::cortar;

    // Example: a 10-byte body with cortar_tras 4 sends 4 bytes while Content-Length or the chunk
    // size still announces 10, then the connection is dropped.
    const std::size_t enviados = std::min(r.cuerpo.size(), r.cortar_tras.value_or(r.cuerpo.size()));
    const std::string_view cuerpo(r.cuerpo.data(), enviados);
    bool ok = true;
    if (r.entrega == Entrega::por_trozos) {
        // The whole body goes out as one chunk; an empty body sends only the final zero chunk, and
        // with cortar_tras set no terminator is written.
        if (!r.cuerpo.empty()) ok = c.escribir(hex(r.cuerpo.size()) + "\r\n") && c.escribir(cuerpo);
        if (ok && !r.cortar_tras) ok = c.escribir(r.cuerpo.empty() ? "0\r\n\r\n" : "\r\n0\r\n\r\n");
    } else {
        ok = c.escribir(cuerpo);
    }
    if (!ok || r.cortar_tras) return Fin::cortar;
    // hasta_cerrar must close because the close marks the end of the body; otherwise the
    // connection stays open for the next request.
    return r.entrega == Entrega::hasta_cerrar ? Fin::cerrar : Fin::seguir;
}

// Starts as cerrar, so a failed handshake or end of stream counts as an orderly end.
void ServidorDePrueba::atender(int s) {
    Fin fin = Fin::cerrar;
    {
        Conexion c(s, tls_);
        while (c.valida()) {
            auto peticion = c.leer_peticion();
            if (!peticion) break;
            auto cierre = peticion->cabecera("Connection");
            // Read before answering, so the request's own "Connection: close" ends the loop only
            // after its answer is sent.
            const bool cerrar_despues = cierre && ascii::iguales_sin_mayusculas(*cierre, "close");
            fin = enviar(c, elegir(*peticion));
            if (fin != Fin::seguir) break;
            if (cerrar_despues) {
                fin = Fin::cerrar;
                break;
            }
        }
        // A cut connection ends without TLS close_notify, as a broken one would.
        c.cerrar(fin != Fin::cortar);
    }
    // The socket leaves abiertos_ and is closed under the lock, so the destructor never shuts down
    // a descriptor number that was closed and reused.
    std::lock_guard bloqueo(mutex_);
    abiertos_.erase(s);
    ::close(s);
}

} // namespace quenlora::prueba
