#pragma once
// One running instance per user: a later start hands its command line to the running one.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace quenlora {

enum class Turno : std::uint8_t {
    primera,   // this process is now the running instance
    entregada, // another instance runs and has received the command line
};

class InstanciaUnica {
  public:
    // Arguments of a later start (program path first) and its working directory.
    using Llegada = std::function<void(std::vector<std::string>, std::string)>;

    virtual ~InstanciaUnica() = default;
    // Tries to become the running instance under `identificador`. When it does, `al_llegar`
    // is called (on a thread of the implementation's choosing) for each later start; when
    // another instance runs, it receives `argumentos` and `directorio` instead.
    virtual std::expected<Turno, std::string> reclamar(const std::string& identificador,
                                                       const std::vector<std::string>& argumentos,
                                                       const std::string& directorio,
                                                       Llegada al_llegar) = 0;
};

} // namespace quenlora
