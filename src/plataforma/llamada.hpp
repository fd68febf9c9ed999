#pragma once
// A page's call of a native command, as the shell hands it to the dispatcher.

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/json.hpp"
#include "plataforma/documento.hpp"

namespace quenlora {

class Aplicacion;
class VistaWeb;

// The answer of a call: a JSON value, or the JSON value that rejects the call.
using Resultado = std::expected<Json, Json>;

// Answers the page's pending call. It is used exactly once: a handle dropped unused rejects
// the call, so a page never waits forever.
class Respuesta {
  public:
    using Destino = std::move_only_function<void(Resultado)>;

    Respuesta() = default;
    explicit Respuesta(Destino destino) : destino_(std::move(destino)) {}
    Respuesta(Respuesta&& o) noexcept : destino_(std::move(o.destino_)) { o.destino_ = nullptr; }
    Respuesta& operator=(Respuesta&& o) noexcept {
        if (this != &o) {
            abandonar();
            destino_ = std::move(o.destino_);
            o.destino_ = nullptr;
        }
        return *this;
    }
    ~Respuesta() { abandonar(); }

    void enviar(Resultado r) {
        if (!destino_) return;
        auto d = std::move(destino_);
        destino_ = nullptr;
        d(std::move(r));
    }
    void responder(Json valor) { enviar(std::move(valor)); }
    void rechazar(Json error) { enviar(std::unexpected(std::move(error))); }
    bool pendiente() const { return static_cast<bool>(destino_); }
    // For a call whose document is gone, for which no page waits: lets go of the handle
    // without an answer. What the platform keeps for the answer goes with it, on this thread.
    void descartar() { destino_ = nullptr; }

  private:
    void abandonar() {
        if (destino_) rechazar(Json("la orden terminó sin respuesta"));
    }
    Destino destino_;
};

// A key given twice inside the value of one argument (or that argument's own key given twice):
// the call's reader of that argument refuses it with `descripcion`.
struct ArgumentoConClaveRepetida {
    std::string argumento;
    std::string descripcion;
};

struct Llamada {
    std::string comando;
    Json argumentos = Json::object();
    Aplicacion* aplicacion = nullptr;
    // The web view whose page made the call.
    std::shared_ptr<VistaWeb> vista;
    Respuesta respuesta;
    std::optional<ArgumentoConClaveRepetida> repetida = std::nullopt;
    // The document of `vista` that sent the call, taken when it arrived; number 0 for a call
    // that no page sent. Whatever the view shows by the time the call runs, this decides.
    DocumentoEmisor documento = {};
};

} // namespace quenlora
