#pragma once
// The bridge's reader: the calls pages post wait here, each view's in the order it sent them,
// and a worker of their own (never the pool's, which a panel that stopped answering may hold)
// reads them, taking the views with waiting calls in turn, so that
// reading a large call never holds the main thread and a view that floods the bridge delays
// only itself. The calls of a document wait only while the view holds it: when it commits
// another one or closes, they are dropped unread. A managed state object; any thread.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "plataforma/aplicacion.hpp"
#include "plataforma/documento.hpp"
#include "plataforma/llamada.hpp"

namespace quenlora {

class LectorDelPuente : public std::enable_shared_from_this<LectorDelPuente> {
  public:
    // Reads one call's text, on the reader thread; `respuesta` must then be answered or handed on.
    using Lectura = std::function<void(Aplicacion&, std::shared_ptr<VistaWeb>, DocumentoEmisor,
                                       std::string, Respuesta)>;

    // What one view's calls may hold waiting to be read; past either bound a view's calls are
    // refused at once. A web view's own page process already keeps all but a few of a
    // document's flood to itself (64 calls of at most 2 Mi UTF-16 units in all, so at most
    // 6 MiB of UTF-8 at three bytes a unit); these bound what any transport can make the
    // program hold for a view, a page that keeps loading itself afresh included: 8 MiB stays
    // above what a page's process lets out at once, so no page the bridge script serves is
    // ever refused here, and a few views at the bound are still a small part of the program's
    // memory.
    static constexpr std::size_t maximo_en_espera = 4096;
    static constexpr std::size_t maximo_bytes_en_espera = std::size_t{8} * 1024 * 1024;

    explicit LectorDelPuente(Lectura leer) : leer_(std::move(leer)) {}

    // Puts a call of `documento` of `vista` in the view's line; false, leaving `respuesta`
    // untouched, when the view already has `maximo_en_espera` calls waiting, or the text
    // would take its waiting bytes past `maximo_bytes_en_espera`.
    bool poner(Aplicacion& app, std::shared_ptr<VistaWeb> vista, DocumentoEmisor documento,
               std::string texto, Respuesta& respuesta);

  private:
    struct Llamada {
        DocumentoEmisor documento;
        std::string texto;
        Respuesta respuesta;
    };
    struct Linea {
        std::shared_ptr<VistaWeb> vista;
        std::deque<Llamada> llamadas;
        std::size_t bytes = 0;
    };

    // Reads until no view has a call waiting.
    void leer(Aplicacion& app);
    // Drops the waiting calls of the view `vista` (which left the document that sent them).
    void soltar(const VistaWeb* vista);

    Lectura leer_;
    std::mutex m_;
    // The views with calls waiting, the next one to be served first.
    std::deque<Linea> lineas_;
    bool leyendo_ = false;
    // The runtime's worker that reads, asked for at the first call.
    GrupoDeHilos* trabajador_ = nullptr;
};

} // namespace quenlora
