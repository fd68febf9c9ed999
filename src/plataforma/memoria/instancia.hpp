#pragma once
// Single instance within one test process: instances that share a `RegistroDeInstancias`
// meet as two starts of the program would.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "plataforma/instancia.hpp"
#include "plataforma/memoria/apoyo.hpp"

namespace quenlora::memoria {

class RegistroDeInstancias {
  public:
    std::mutex m;
    std::map<std::string, InstanciaUnica::Llegada> primeras;
};

// Fails "reclamar" when told to. The running instance's `al_llegar` is called on the
// thread of the later start.
class InstanciaUnicaEnMemoria final : public InstanciaUnica {
  public:
    explicit InstanciaUnicaEnMemoria(std::shared_ptr<RegistroDeInstancias> registro)
        : registro_(std::move(registro)) {}
    std::expected<Turno, std::string> reclamar(const std::string& identificador,
                                               const std::vector<std::string>& argumentos,
                                               const std::string& directorio,
                                               Llegada al_llegar) override;
    Fallos& fallos() { return fallos_; }

  private:
    std::shared_ptr<RegistroDeInstancias> registro_;
    Fallos fallos_;
};

} // namespace quenlora::memoria
