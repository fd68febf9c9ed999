#pragma once
// The bridge's reader: the calls pages post wait here, each view's in the order it sent them,
// and a worker of their own (never the pool's, which a panel that stopped answering may hold)
// reads them, taking the views with waiting calls in turn, so that
// reading a large call never holds the main thread and a view that floods the bridge delays
// only itself. A managed state object; any thread.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "plataforma/aplicacion.hpp"
#include "plataforma/llamada.hpp"

namespace quenlora {

class LectorDelPuente : public std::enable_shared_from_this<LectorDelPuente> {
  public:
    // Reads one call's text, on the reader thread; `respuesta` must then be answered or handed on.
    using Lectura =
        std::function<void(Aplicacion&, std::shared_ptr<VistaWeb>, std::string, Respuesta)>;

    // Calls of one view that may wait to be read; past them a view's calls are refused at once.
    // A web view's own page process already keeps all but a few of a flood to itself; this
    // bounds what any transport can make the program hold.
    static constexpr std::size_t maximo_en_espera = 4096;

    explicit LectorDelPuente(Lectura leer) : leer_(std::move(leer)) {}

    // Puts a call of `vista` in its line; false, leaving `respuesta` untouched, when the view
    // already has `maximo_en_espera` calls waiting.
    bool poner(Aplicacion& app, std::shared_ptr<VistaWeb> vista, std::string texto,
               Respuesta& respuesta);

  private:
    struct Llamada {
        std::string texto;
        Respuesta respuesta;
    };
    struct Linea {
        std::shared_ptr<VistaWeb> vista;
        std::deque<Llamada> llamadas;
    };

    // Reads until no view has a call waiting.
    void leer(Aplicacion& app);

    Lectura leer_;
    std::mutex m_;
    // The views with calls waiting, the next one to be served first.
    std::deque<Linea> lineas_;
    bool leyendo_ = false;
    // The runtime's worker that reads, asked for at the first call.
    GrupoDeHilos* trabajador_ = nullptr;
};

} // namespace quenlora
