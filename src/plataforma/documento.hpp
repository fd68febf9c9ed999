#pragma once
// What the shell knows of the document a web view shows: the address it committed (the origin
// by which the permission grants judge its calls) and the native events it listens to. The list
// of events belongs to one document and is emptied when the view commits a new one. Any thread.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace quenlora {

class DocumentoDeLaVista {
  public:
    std::string direccion() const;
    // A new document: its address now decides its calls, and it listens to nothing yet.
    void confirmar(std::string direccion);
    // The same document at another address of its own origin (a fragment, the history API).
    void mover(std::string direccion);

    // A listener the page numbered `id` for `evento`; a repeated id replaces the earlier one.
    void escuchar(std::string evento, std::uint64_t id);
    void dejar(std::uint64_t id);
    bool escucha(std::string_view evento) const;
    std::size_t oyentes() const;

  private:
    mutable std::mutex m_;
    std::string direccion_;
    std::map<std::uint64_t, std::string> oyentes_;
};

} // namespace quenlora
