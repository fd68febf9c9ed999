#include "plataforma/linux/colas_cups.hpp"

#include <chrono>
#include <memory>
#include <string>

#include <cups/cups.h>

namespace quenlora::escritorio {
namespace {

using Reloj = std::chrono::steady_clock;

// One call to the server (connecting, the request, the job's data and its answers) ends within
// this time all told: a server that takes the connection and then stops answering, as a hung
// cupsd does, gives an error instead of holding the till for libcups's minute per wait.
constexpr auto plazo_de_cada_llamada = std::chrono::seconds(8);
// libcups waits this long at a time, and asks whether to go on between waits.
constexpr double segundos_por_espera = 0.5;

struct CerrarHttp {
    void operator()(http_t* h) const { httpClose(h); }
};
struct BorrarIpp {
    void operator()(ipp_t* i) const { ippDelete(i); }
};

std::string ultimo_error() {
    const char* texto = cupsLastErrorString();
    return texto != nullptr ? texto : "error de CUPS";
}

// A connection to the server whose every wait stops at one deadline. It stays where it was
// made, since libcups keeps a pointer to that deadline.
class Conexion {
  public:
    Conexion() : fin_(Reloj::now() + plazo_de_cada_llamada) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(plazo_de_cada_llamada).count();
        http_.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 static_cast<int>(ms), nullptr));
        if (http_) httpSetTimeout(http_.get(), segundos_por_espera, &seguir, &fin_);
    }
    Conexion(const Conexion&) = delete;
    Conexion& operator=(const Conexion&) = delete;

    http_t* get() const { return http_.get(); }
    explicit operator bool() const { return static_cast<bool>(http_); }

  private:
    static int seguir(http_t*, void* fin) {
        return Reloj::now() < *static_cast<const Reloj::time_point*>(fin) ? 1 : 0;
    }

    Reloj::time_point fin_;
    std::unique_ptr<http_t, CerrarHttp> http_;
};

} // namespace

std::expected<std::vector<std::string>, FalloDeColas> ColasCups::listar() {
    Conexion http;
    if (!http) return std::unexpected(FalloDeColas{true, ultimo_error()});
    // The queues the server has, by name; printers merely discovered on the network are not
    // queues a raw job can be sent to.
    ipp_t* peticion = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(peticion, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    std::unique_ptr<ipp_t, BorrarIpp> respuesta(cupsDoRequest(http.get(), peticion, "/"));
    const ipp_status_t estado = cupsLastError();
    // A server without queues answers "not found".
    if (estado == IPP_STATUS_ERROR_NOT_FOUND) return std::vector<std::string>{};
    if (!respuesta || estado > IPP_STATUS_OK_CONFLICTING)
        return std::unexpected(FalloDeColas{false, ultimo_error()});
    std::vector<std::string> nombres;
    for (ipp_attribute_t* a = ippFindAttribute(respuesta.get(), "printer-name", IPP_TAG_NAME);
         a != nullptr; a = ippFindNextAttribute(respuesta.get(), "printer-name", IPP_TAG_NAME)) {
        if (const char* nombre = ippGetString(a, 0, nullptr)) nombres.emplace_back(nombre);
    }
    return nombres;
}

std::expected<void, FalloDeTrabajo> ColasCups::imprimir_en_bruto(std::string_view cola,
                                                                 std::string_view documento,
                                                                 std::string_view bytes) {
    using Paso = FalloDeTrabajo::Paso;
    Conexion http;
    if (!http) return std::unexpected(FalloDeTrabajo{Paso::abrir, ultimo_error()});
    const std::string nombre(cola), titulo(documento);
    const int trabajo = cupsCreateJob(http.get(), nombre.c_str(), titulo.c_str(), 0, nullptr);
    if (trabajo == 0) return std::unexpected(FalloDeTrabajo{Paso::iniciar, ultimo_error()});
    if (cupsStartDocument(http.get(), nombre.c_str(), trabajo, titulo.c_str(), CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE) {
        const std::string error = ultimo_error();
        cupsCancelJob2(http.get(), nombre.c_str(), trabajo, 0);
        return std::unexpected(FalloDeTrabajo{Paso::iniciar, error});
    }
    // The whole stream in one piece, then the document is closed whatever the write answered,
    // as a job the server already took is left to it.
    const http_status_t escrito = cupsWriteRequestData(http.get(), bytes.data(), bytes.size());
    const ipp_status_t cerrado = cupsFinishDocument(http.get(), nombre.c_str());
    if (escrito != HTTP_STATUS_CONTINUE || cerrado > IPP_STATUS_OK_CONFLICTING)
        return std::unexpected(FalloDeTrabajo{Paso::escribir, ultimo_error()});
    return {};
}

} // namespace quenlora::escritorio
