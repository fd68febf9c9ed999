#pragma once
// The events a page listens to. Native events go only to the pages that listen to them; the
// list belongs to one document and is emptied when the web view commits a new one.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace quenlora::escritorio {

class Oyentes {
  public:
    // A listener the page numbered `id` for `evento`; a repeated id replaces the earlier one.
    void escuchar(std::string evento, std::uint64_t id);
    void dejar(std::uint64_t id);
    bool escucha(std::string_view evento) const;
    void olvidar_todos() { por_id_.clear(); }
    std::size_t cuantos() const { return por_id_.size(); }

  private:
    std::map<std::uint64_t, std::string> por_id_;
};

// Reads the arguments of "plugin:event|listen" and "plugin:event|unlisten": {"evento", "id"}.
// The error is the text the call is rejected with.
struct PeticionDeOyente {
    std::string evento;
    std::uint64_t id = 0;
};
std::expected<PeticionDeOyente, std::string> leer_peticion_de_oyente(const Json& argumentos);

} // namespace quenlora::escritorio
