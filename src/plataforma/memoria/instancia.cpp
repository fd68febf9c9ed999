/*
 * The first claim of an identifier stores its arrival callback in the shared registry. Each later
 * claim of the same identifier passes its own arguments and directory to that stored callback, and
 * its own callback is dropped.
 */
#include "plataforma/memoria/instancia.hpp"

namespace quenlora::memoria {

std::expected<Turno, std::string>
InstanciaUnicaEnMemoria::reclamar(const std::string& identificador,
                                  const std::vector<std::string>& argumentos,
                                  const std::string& directorio, Llegada al_llegar) {
    if (auto f = fallos_.comprobar("reclamar"); !f) return std::unexpected(f.error());
    Llegada primera;
    {
        std::lock_guard l(registro_->m);
        auto it = registro_->primeras.find(identificador);
        if (it == registro_->primeras.end()) {
            registro_->primeras.emplace(identificador, std::move(al_llegar));
            return Turno::primera;
        }
        // Copied so the callback runs below after the registry lock is released, letting it claim
        // again or take time without holding up other claims.
        primera = it->second;
    }
    primera(argumentos, directorio);
    return Turno::entregada;
}

} // namespace quenlora::memoria
