#pragma once
// What the shell knows of the document a web view shows: the address it committed (the origin
// by which the permission grants judge its calls), a number that tells one committed document
// from the next in the same view, and the native events it listens to. The list of events
// belongs to one document and is emptied when the view commits a new one. Any thread.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace quenlora {

// The document that sent a call, as the view held it when the call arrived: what the grants
// and every check of where a call came from judge, whatever the view shows by then.
struct DocumentoEmisor {
    std::string direccion;
    // The view's count of committed documents when the call came; 0: none.
    std::uint64_t numero = 0;
};

class DocumentoDeLaVista {
  public:
    std::string direccion() const;
    // The document the view holds now, as a call it sends carries it.
    DocumentoEmisor emisor() const;
    // Whether the view still holds the document numbered `numero`: not once it has committed
    // another one, or closed.
    bool es_el_actual(std::uint64_t numero) const;

    // A new document: its address now decides its calls, and it listens to nothing yet.
    void confirmar(std::string direccion);
    // The same document at another address of its own origin (a fragment, the history API).
    void mover(std::string direccion);
    // The view is gone: it holds no document any more.
    void cerrar();
    // Told, on the thread that commits or closes, outside the lock, each time the view leaves
    // the document it held; one hearer (the bridge, which drops the calls of that document
    // still waiting to be read), the last one set.
    void al_dejarlo(std::function<void()> aviso);

    // A listener the page numbered `id` for `evento`; a repeated id replaces the earlier one.
    void escuchar(std::string evento, std::uint64_t id);
    void dejar(std::uint64_t id);
    bool escucha(std::string_view evento) const;
    std::size_t oyentes() const;

  private:
    // Starts the next document, at `direccion`, and answers the hearer to tell.
    std::function<void()> siguiente(std::string direccion);

    mutable std::mutex m_;
    std::string direccion_;
    std::uint64_t numero_ = 0;
    bool cerrado_ = false;
    std::map<std::uint64_t, std::string> oyentes_;
    std::function<void()> al_dejarlo_;
};

} // namespace quenlora
