/*
 * Sends HTTP requests through libcurl's multi interface, driven on the caller's own thread. Every
 * ClienteHttp copy shares one Estado holding the options, the proxy settings read once at creation
 * and a mutex-guarded pool of idle channels. enviar takes a channel, sets up its easy handle and
 * runs the transfer only until the final response's headers are in, then gives a Transferencia to
 * the RespuestaHttp it returns. Reading the body pulls one piece at a time, pausing libcurl in
 * between, and dropping the response detaches the handle and returns the channel to the pool.
 */
#include "base/http.hpp"

#include <algorithm>
#include <charconv>
#include <mutex>

#include <curl/curl.h>

#include "base/ascii.hpp"

namespace quenlora {
namespace {

// Idle transfer channels (each with its own connections) kept by one client.
constexpr std::size_t canales_inactivos_max = 8;

bool inicializar_curl() {
    // A function-local static is initialised once even under concurrent calls, so a failed global
    // init stays failed for the life of the process.
    static const bool listo = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return listo;
}

// One multi handle (which owns the connection cache) with the easy handle that runs on it.
// libcurl cannot share a connection cache between threads, so each request takes a channel
// of its own from the client and gives it back, with its open connection, when it ends.
struct Canal {
    CURLM* multi = nullptr;
    CURL* facil = nullptr;
};

// Both handles or none: when only one could be made, it is freed before the channel is refused.
std::optional<Canal> abrir_canal() {
    Canal c{curl_multi_init(), curl_easy_init()};
    if (c.multi == nullptr || c.facil == nullptr) {
        if (c.facil != nullptr) curl_easy_cleanup(c.facil);
        if (c.multi != nullptr) curl_multi_cleanup(c.multi);
        return std::nullopt;
    }
    return c;
}

void cerrar_canal(Canal c) {
    curl_easy_cleanup(c.facil);
    curl_multi_cleanup(c.multi);
}

// The upper-case name wins, and an empty value counts as unset; with HTTPS_PROXY empty and
// https_proxy set, the lower-case one is used.
std::optional<std::string> variable(const Entorno& entorno, std::string_view mayusculas,
                                    std::string_view minusculas) {
    for (auto nombre : {mayusculas, minusculas}) {
        if (auto v = entorno(nombre); v && !v->empty()) return v;
    }
    return std::nullopt;
}

// Chooses which of the two proxy settings applies to a URL.
bool es_https(std::string_view url) {
    return ascii::empieza_sin_mayusculas(url, "https://");
}

bool cabecera_valida(const CabeceraHttp& c) {
    auto limpio = [](std::string_view s) {
        // The view is given length 3 so that the NUL is part of the set; a plain literal would
        // stop at it. Rejecting CR and LF keeps caller text from starting an extra header line.
        return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
    };
    // A name such as "X-A: b" is refused because of its colon and space.
    return !c.nombre.empty() && c.nombre.find_first_of(": \t") == std::string::npos &&
           limpio(c.nombre) && limpio(c.valor);
}

} // namespace

// Held through shared_ptr by every ClienteHttp copy and by every live Transferencia, so it
// outlives the handles while any response is still open.
struct ClienteHttp::Estado {
    OpcionesClienteHttp opciones;
    std::string proxy_http;
    std::string proxy_https;
    std::string sin_proxy;

    // Guards only the pool; the proxy strings and options are written in crear before the state is
    // shared and are only read afterwards.
    std::mutex mutex;
    std::vector<Canal> libres;

    Estado() = default;
    Estado(const Estado&) = delete;
    Estado& operator=(const Estado&) = delete;
    // Closes only idle channels; each channel in use is given back by its Transferencia, which
    // keeps this state alive until then.
    ~Estado() {
        for (auto c : libres)
            cerrar_canal(c);
    }

    // Reuses the channel returned most recently; new handles are opened outside the lock so other
    // threads are not held up.
    std::optional<Canal> tomar_canal() {
        {
            std::lock_guard bloqueo(mutex);
            if (!libres.empty()) {
                Canal c = libres.back();
                libres.pop_back();
                return c;
            }
        }
        return abrir_canal();
    }

    // Keeps at most canales_inactivos_max idle channels; a ninth one is closed, outside the lock.
    void devolver_canal(Canal c) {
        {
            std::lock_guard bloqueo(mutex);
            if (libres.size() < canales_inactivos_max) {
                libres.push_back(c);
                return;
            }
        }
        cerrar_canal(c);
    }
};

// Owned by a RespuestaHttp through unique_ptr; its address is the callback data given to libcurl,
// so it lives on the heap and cannot be copied.
struct RespuestaHttp::Transferencia {
    std::shared_ptr<ClienteHttp::Estado> cliente;
    Canal canal;
    // Set once the easy handle is attached to the multi handle, so the destructor knows to detach
    // it.
    bool en_multi = false;
    bool sigue_redirecciones = false;
    // libcurl does not copy a CURLOPT_HTTPHEADER list, so the list lives here until the transfer
    // is destroyed.
    curl_slist* lista = nullptr;
    // CURLOPT_POSTFIELDS does not copy the data, so the body is kept alive here.
    std::string cuerpo_envio;
    char error[CURL_ERROR_SIZE] = {};

    // The header block being received; redirects and interim answers have blocks of their own.
    std::uint16_t estado_en_curso = 0;
    std::vector<CabeceraHttp> cabeceras_en_curso;

    bool cabeceras_listas = false;
    std::uint16_t estado = 0;
    std::vector<CabeceraHttp> cabeceras;

    // At most one piece of the body is held; libcurl is paused until it is taken.
    std::string trozo;
    bool hay_trozo = false;
    bool pausada = false;

    bool terminada = false;
    CURLcode resultado = CURLE_OK;
    // A failure of the multi interface itself rather than of the transfer; error_http reports it
    // first.
    std::string fallo_propio;

    Transferencia(std::shared_ptr<ClienteHttp::Estado> c, Canal k)
        : cliente(std::move(c)), canal(k) {}
    Transferencia(const Transferencia&) = delete;
    Transferencia& operator=(const Transferencia&) = delete;

    ~Transferencia() {
        // Removing an unfinished transfer makes libcurl close its connection, so a body left
        // half read is never taken for the start of the next answer.
        if (en_multi) curl_multi_remove_handle(canal.multi, canal.facil);
        if (lista != nullptr) curl_slist_free_all(lista);
        cliente->devolver_canal(canal);
    }

    // When the status line could not be parsed (code 0), the code is asked from libcurl. Once
    // called, later header lines are ignored.
    void fijar_cabeceras() {
        if (estado_en_curso == 0) {
            long codigo = 0;
            curl_easy_getinfo(canal.facil, CURLINFO_RESPONSE_CODE, &codigo);
            estado_en_curso = static_cast<std::uint16_t>(codigo);
        }
        estado = estado_en_curso;
        cabeceras = std::move(cabeceras_en_curso);
        cabeceras_listas = true;
    }

    // A 302 carrying a non-empty Location while redirects are followed is skipped, since libcurl
    // requests again; a 302 without Location, or with following off, becomes the final answer.
    bool bloque_es_redireccion_seguida() const {
        if (!sigue_redirecciones || estado_en_curso < 300 || estado_en_curso > 399) return false;
        return std::any_of(cabeceras_en_curso.begin(), cabeceras_en_curso.end(), [](auto& c) {
            return ascii::iguales_sin_mayusculas(c.nombre, "Location") && !c.valor.empty();
        });
    }

    // libcurl passes each header line with its line ending: the status line first, one line per
    // header, then an empty line closing the block.
    void linea_de_cabecera(std::string_view linea) {
        if (cabeceras_listas) return; // trailers after the body
        while (!linea.empty() && (linea.back() == '\n' || linea.back() == '\r')) {
            linea.remove_suffix(1);
        }
        // A status line opens a new block and discards the previous one. From "HTTP/1.1 204 No
        // Content" the three characters after the first space give 204; a line that fails to parse
        // leaves 0, filled in later by fijar_cabeceras.
        if (linea.starts_with("HTTP/")) {
            estado_en_curso = 0;
            cabeceras_en_curso.clear();
            if (auto espacio = linea.find(' '); espacio != std::string_view::npos) {
                auto codigo = linea.substr(espacio + 1, 3);
                unsigned valor = 0;
                auto [fin, ec] =
                    std::from_chars(codigo.data(), codigo.data() + codigo.size(), valor);
                if (ec == std::errc{} && fin == codigo.data() + codigo.size() && valor <= 999) {
                    estado_en_curso = static_cast<std::uint16_t>(valor);
                }
            }
            return;
        }
        if (linea.empty()) {
            // The end of a block: interim answers and redirects that libcurl follows are not
            // the answer the caller waits for.
            if (estado_en_curso >= 100 && estado_en_curso < 200) return;
            if (bloque_es_redireccion_seguida()) return;
            fijar_cabeceras();
            return;
        }
        // A folded continuation line is joined to the previous header with one space: "X: a"
        // followed by "  b" gives "a b".
        if (ascii::es_blanco(linea.front())) {
            if (!cabeceras_en_curso.empty()) {
                auto& valor = cabeceras_en_curso.back().valor;
                valor += ' ';
                valor += ascii::recortar(linea, ascii::es_blanco);
            }
            return;
        }
        auto dos_puntos = linea.find(':');
        // Lines without a colon are dropped; names are kept as received, values trimmed of blanks
        // on both ends.
        if (dos_puntos == std::string_view::npos) return;
        cabeceras_en_curso.push_back(
            {std::string(linea.substr(0, dos_puntos)),
             std::string(ascii::recortar(linea.substr(dos_puntos + 1), ascii::es_blanco))});
    }

    // Holds one piece at a time. When a piece is still waiting, returning CURL_WRITEFUNC_PAUSE
    // pauses the transfer, and libcurl delivers the same bytes again after it is resumed. Body
    // bytes arriving before any block closed also fix the headers.
    std::size_t datos(const char* bytes, std::size_t n) {
        if (n == 0) return 0;
        if (hay_trozo) {
            pausada = true;
            return CURL_WRITEFUNC_PAUSE; // libcurl keeps these bytes and gives them again later
        }
        if (!cabeceras_listas) fijar_cabeceras();
        trozo.assign(bytes, n);
        hay_trozo = true;
        return n;
    }

    // Any result other than CURLE_OK marks the transfer as failed; error_http then shows the text
    // given here.
    void terminar_con_fallo(std::string texto) {
        terminada = true;
        resultado = CURLE_FAILED_INIT;
        fallo_propio = std::move(texto);
    }

    // Drives the transfer on the calling thread: perform, collect the completion message, then
    // wait at most a second for activity. Time-outs set with CURLOPT_TIMEOUT_MS arrive as a
    // completion with CURLE_OPERATION_TIMEDOUT.
    template <class Condicion> void avanzar_hasta(Condicion condicion) {
        while (!condicion() && !terminada) {
            int corriendo = 0;
            if (CURLMcode mc = curl_multi_perform(canal.multi, &corriendo); mc != CURLM_OK) {
                terminar_con_fallo(curl_multi_strerror(mc));
                return;
            }
            int quedan = 0;
            while (CURLMsg* m = curl_multi_info_read(canal.multi, &quedan)) {
                if (m->msg == CURLMSG_DONE && m->easy_handle == canal.facil) {
                    terminada = true;
                    resultado = m->data.result;
                }
            }
            // Checked again before waiting, so a piece that arrived during perform is not delayed
            // by the poll.
            if (condicion() || terminada) return;
            // libcurl shortens the wait to its own next time-out.
            if (CURLMcode mc = curl_multi_poll(canal.multi, nullptr, 0, 1000, nullptr);
                mc != CURLM_OK) {
                terminar_con_fallo(curl_multi_strerror(mc));
                return;
            }
        }
    }

    // Order of preference: the multi-interface failure, libcurl's detailed error buffer, then the
    // generic text for the code. Only CURLE_OPERATION_TIMEDOUT sets the time-out flag.
    ErrorHttp error_http() const {
        if (!fallo_propio.empty()) return {false, fallo_propio};
        std::string texto = error[0] != '\0' ? std::string(error) : curl_easy_strerror(resultado);
        return {resultado == CURLE_OPERATION_TIMEDOUT, std::move(texto)};
    }
};

namespace {

std::size_t al_recibir_cabecera(char* bytes, std::size_t, std::size_t n, void* yo) {
    static_cast<RespuestaHttp::Transferencia*>(yo)->linea_de_cabecera(std::string_view(bytes, n));
    // Returning a count other than n would make libcurl abort the transfer.
    return n;
}

std::size_t al_recibir_datos(char* bytes, std::size_t, std::size_t n, void* yo) {
    return static_cast<RespuestaHttp::Transferencia*>(yo)->datos(bytes, n);
}

} // namespace

// Refuses a libcurl built without TLS, and fixes the proxy settings here, so later changes to the
// environment do not reach this client.
std::expected<ClienteHttp, std::string> ClienteHttp::crear(OpcionesClienteHttp opciones) {
    if (!inicializar_curl()) return std::unexpected("no se pudo iniciar libcurl");
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info == nullptr || (info->features & CURL_VERSION_SSL) == 0) {
        return std::unexpected("libcurl no tiene TLS");
    }
    auto estado = std::make_shared<Estado>();
    // Copied before opciones is moved into the state below. An empty entorno falls back to the
    // process environment.
    const Entorno entorno = opciones.entorno ? opciones.entorno : entorno_del_proceso();
    auto todos = variable(entorno, "ALL_PROXY", "all_proxy");
    // ALL_PROXY fills in for either scheme: with ALL_PROXY=a and HTTPS_PROXY=b, http requests use
    // a and https requests use b.
    estado->proxy_http = variable(entorno, "HTTP_PROXY", "http_proxy").value_or(todos.value_or(""));
    estado->proxy_https =
        variable(entorno, "HTTPS_PROXY", "https_proxy").value_or(todos.value_or(""));
    estado->sin_proxy = variable(entorno, "NO_PROXY", "no_proxy").value_or("");
    estado->opciones = std::move(opciones);
    // A client that could never send a request fails here rather than on its first use.
    auto canal = abrir_canal();
    if (!canal) return std::unexpected("no se pudo crear el cliente HTTP");
    // The channel opened as a check becomes the first idle one, ready for the first request.
    estado->libres.push_back(*canal);
    return ClienteHttp(std::move(estado));
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::expected<RespuestaHttp, ErrorHttp> ClienteHttp::enviar(const PeticionHttp& peticion) const {
    // Headers are checked before a channel is taken, so a bad header costs no handle.
    for (const auto& c : peticion.cabeceras) {
        if (!cabecera_valida(c)) return std::unexpected(ErrorHttp{false, "cabecera no válida"});
    }
    auto canal = estado_->tomar_canal();
    if (!canal) return std::unexpected(ErrorHttp{false, "no se pudo preparar la petición"});
    // Built at once so that every early return below gives the channel back through its
    // destructor.
    auto t = std::make_unique<RespuestaHttp::Transferencia>(estado_, *canal);
    const auto& op = estado_->opciones;
    CURL* h = canal->facil;
    // Clears every option left by the previous request on a reused handle.
    curl_easy_reset(h);

    auto tiene = [&](std::string_view nombre) {
        return std::any_of(peticion.cabeceras.begin(), peticion.cabeceras.end(), [&](auto& c) {
            return ascii::iguales_sin_mayusculas(c.nombre, nombre);
        });
    };
    auto anadir = [&](const std::string& linea) {
        if (curl_slist* l = curl_slist_append(t->lista, linea.c_str())) {
            t->lista = l;
            return true;
        }
        return false;
    };
    bool lista_ok = true;
    for (const auto& c : peticion.cabeceras) {
        // An empty value is written as "Name;", which libcurl sends as a header with an empty
        // value; "Name:" would remove the header instead.
        lista_ok &= anadir(c.valor.empty() ? c.nombre + ";" : c.nombre + ": " + c.valor);
    }
    // A header with no value after the colon removes libcurl's own: the program sends no
    // header beyond what the caller gives and what HTTP itself needs.
    if (!tiene("Accept")) lista_ok &= anadir("Accept:");
    // Removes the "Expect: 100-continue" libcurl adds to larger POST bodies.
    if (!tiene("Expect")) lista_ok &= anadir("Expect:");
    // libcurl would otherwise label a POSTFIELDS body as a form.
    if (peticion.metodo == MetodoHttp::post && !tiene("Content-Type")) {
        lista_ok &= anadir("Content-Type:");
    }
    // An append fails only when the list cannot grow; the request is then refused before anything
    // is sent.
    if (!lista_ok) return std::unexpected(ErrorHttp{false, "no se pudo preparar la petición"});

    const auto espera = peticion.espera.value_or(op.espera_total);
    t->sigue_redirecciones = op.redirecciones.has_value() && peticion.seguir_redirecciones;
    bool ok = true;
    // Every setopt result is combined, so one refused option fails the request before it is sent.
    auto fijar = [&](CURLoption opcion, auto valor) {
        ok &= curl_easy_setopt(h, opcion, valor) == CURLE_OK;
    };
    fijar(CURLOPT_URL, peticion.url.c_str());
    const char* protocolos = peticion.solo_https ? "https" : "http,https";
    // Applied to redirects as well, so with solo_https a redirect to http fails instead of being
    // followed.
    fijar(CURLOPT_PROTOCOLS_STR, protocolos);
    fijar(CURLOPT_REDIR_PROTOCOLS_STR, protocolos);
    // Keeps libcurl from using signals, which would not be safe with transfers running on several
    // threads.
    fijar(CURLOPT_NOSIGNAL, 1L);
    fijar(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Covers the whole transfer, including the body read later through siguiente_trozo.
    fijar(CURLOPT_TIMEOUT_MS, static_cast<long>(espera.count()));
    fijar(CURLOPT_FOLLOWLOCATION, t->sigue_redirecciones ? 1L : 0L);
    fijar(CURLOPT_MAXREDIRS,
          static_cast<long>(t->sigue_redirecciones ? op.redirecciones.value_or(0) : 0));
    // Authorization and Cookie headers of the caller go only to the first scheme, host and
    // port; libcurl drops them on a redirect elsewhere unless this is set.
    fijar(CURLOPT_UNRESTRICTED_AUTH, 0L);
    // Header blocks from a proxy's CONNECT answer never reach the header callback, so they are not
    // taken for the final response.
    fijar(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Body bytes arrive as sent, so their count matches the Content-Length that
    // leer_cuerpo_limitado checks.
    fijar(CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // An idle connection older than this is not reused.
    fijar(CURLOPT_MAXAGE_CONN, static_cast<long>(op.conexiones_inactivas.count()));
    fijar(CURLOPT_SSL_VERIFYPEER, 1L);
    fijar(CURLOPT_SSL_VERIFYHOST, 2L);
    // The PEM text is copied into libcurl, and the certificate directory is cleared so only the
    // given roots are trusted.
    if (op.raices_pem) {
        curl_blob blob{const_cast<char*>(op.raices_pem->data()), op.raices_pem->size(),
                       CURL_BLOB_COPY};
        fijar(CURLOPT_CAINFO_BLOB, &blob);
        fijar(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    // Always set, so libcurl never reads the proxy variables on its own (it ignores
    // HTTP_PROXY in capitals); an empty proxy means a direct connection.
    const std::string& proxy = es_https(peticion.url) ? estado_->proxy_https : estado_->proxy_http;
    fijar(CURLOPT_PROXY, proxy.c_str());
    // Hosts listed here are reached directly even when a proxy is set.
    fijar(CURLOPT_NOPROXY, estado_->sin_proxy.c_str());
    fijar(CURLOPT_HTTPHEADER, t->lista);
    if (peticion.metodo == MetodoHttp::post) {
        // Copied into the Transferencia because POSTFIELDS keeps only the pointer; the explicit
        // size sends bodies containing NUL bytes whole.
        t->cuerpo_envio = peticion.cuerpo;
        fijar(CURLOPT_POST, 1L);
        fijar(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->cuerpo_envio.size()));
        fijar(CURLOPT_POSTFIELDS, t->cuerpo_envio.data());
    } else {
        fijar(CURLOPT_HTTPGET, 1L);
    }
    fijar(CURLOPT_ERRORBUFFER, t->error);
    fijar(CURLOPT_HEADERFUNCTION, &al_recibir_cabecera);
    // t.get() stays valid after the unique_ptr moves into the RespuestaHttp, since the object
    // itself never moves.
    fijar(CURLOPT_HEADERDATA, static_cast<void*>(t.get()));
    fijar(CURLOPT_WRITEFUNCTION, &al_recibir_datos);
    fijar(CURLOPT_WRITEDATA, static_cast<void*>(t.get()));
    if (!ok) return std::unexpected(ErrorHttp{false, "no se pudo preparar la petición"});

    if (curl_multi_add_handle(canal->multi, h) != CURLM_OK) {
        return std::unexpected(ErrorHttp{false, "no se pudo preparar la petición"});
    }
    t->en_multi = true;
    // Runs only until the final headers are fixed or the transfer ends; the body is left to the
    // caller.
    t->avanzar_hasta([&] { return t->cabeceras_listas; });
    // A transfer that ended without a closed header block is an error when it failed; otherwise
    // its status is taken from libcurl and the response is returned.
    if (!t->cabeceras_listas) {
        if (t->resultado != CURLE_OK) return std::unexpected(t->error_http());
        t->fijar_cabeceras();
    }
    return RespuestaHttp(std::move(t));
}

// Defined here, where Transferencia is a complete type, which the unique_ptr's destructor and
// moves require.
RespuestaHttp::RespuestaHttp(std::unique_ptr<Transferencia> transferencia)
    : t_(std::move(transferencia)) {}
RespuestaHttp::RespuestaHttp(RespuestaHttp&&) noexcept = default;
RespuestaHttp& RespuestaHttp::operator=(RespuestaHttp&&) noexcept = default;
RespuestaHttp::~RespuestaHttp() = default;

std::uint16_t RespuestaHttp::estado() const {
    return t_->estado;
}

const std::vector<CabeceraHttp>& RespuestaHttp::cabeceras() const {
    return t_->cabeceras;
}

std::optional<std::string_view> RespuestaHttp::cabecera(std::string_view nombre) const {
    for (const auto& c : t_->cabeceras) {
        if (ascii::iguales_sin_mayusculas(c.nombre, nombre)) return std::string_view(c.valor);
    }
    return std::nullopt;
}

// "Content-Length: 1024" gives 1024; a value such as "12abc" or "-1" gives none.
std::optional<std::uint64_t> RespuestaHttp::longitud_anunciada() const {
    // With a chunked body the length header does not describe the body.
    if (cabecera("Transfer-Encoding")) return std::nullopt;
    auto valor = cabecera("Content-Length");
    if (!valor || valor->empty()) return std::nullopt;
    std::uint64_t n = 0;
    auto [fin, ec] = std::from_chars(valor->data(), valor->data() + valor->size(), n);
    if (ec != std::errc{} || fin != valor->data() + valor->size()) return std::nullopt;
    return n;
}

// Waits for a piece, hands it over and resumes a paused transfer; none is returned once the
// transfer ended with CURLE_OK.
std::expected<std::optional<std::string>, ErrorHttp> RespuestaHttp::siguiente_trozo() {
    auto& t = *t_;
    t.avanzar_hasta([&] { return t.hay_trozo; });
    if (t.hay_trozo) {
        std::string trozo = std::move(t.trozo);
        // Left explicitly empty after the move so the next piece starts from a known state.
        t.trozo.clear();
        t.hay_trozo = false;
        // Resumed only when the write callback actually paused.
        if (t.pausada) {
            t.pausada = false;
            // May hand over the next piece at once.
            if (curl_easy_pause(t.canal.facil, CURLPAUSE_CONT) != CURLE_OK) {
                t.terminar_con_fallo("no se pudo seguir leyendo la respuesta");
            }
        }
        return trozo;
    }
    if (t.resultado == CURLE_OK) return std::nullopt;
    return std::unexpected(t.error_http());
}

// Stops at the first error; the pieces already read are discarded with it.
std::expected<std::string, ErrorHttp> RespuestaHttp::leer_todo() {
    std::string cuerpo;
    while (true) {
        auto trozo = siguiente_trozo();
        if (!trozo) return std::unexpected(std::move(trozo.error()));
        if (!*trozo) return cuerpo;
        cuerpo += **trozo;
    }
}

std::expected<ClienteHttp, std::string> cliente_http_compartido() {
    // Initialised once even under concurrent calls; each returned copy shares the same Estado.
    static const std::expected<ClienteHttp, std::string> celda = ClienteHttp::crear();
    return celda;
}

std::optional<std::string> leer_cuerpo_limitado(RespuestaHttp respuesta, std::uint64_t limite) {
    // An announced length above the limit fails before any body byte is read.
    if (auto anunciada = respuesta.longitud_anunciada(); anunciada && *anunciada > limite) {
        return std::nullopt;
    }
    std::string cuerpo;
    while (true) {
        auto trozo = respuesta.siguiente_trozo();
        if (!trozo) return std::nullopt;
        if (!*trozo) return cuerpo;
        // cuerpo never exceeds limite, so the subtraction cannot wrap. With limite 100 and 90
        // bytes held, an 11-byte piece fails and a 10-byte piece fills the body to exactly 100.
        if ((*trozo)->size() > limite - cuerpo.size()) return std::nullopt;
        cuerpo += **trozo;
    }
}

} // namespace quenlora
