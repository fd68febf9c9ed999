#pragma once
// Print queues on CUPS through libcups. A job goes in the raw format, so the server applies no
// filter and the printer receives the bytes untouched. The server is the one libcups finds
// (CUPS_SERVER, client.conf, the local socket); one that cannot be reached is told apart from
// one that answers with an error.

#include "plataforma/impresoras.hpp"

namespace quenlora::escritorio {

class ColasCups final : public ColasDeImpresion {
  public:
    std::expected<std::vector<std::string>, FalloDeColas> listar() override;
    std::expected<void, FalloDeTrabajo> imprimir_en_bruto(std::string_view cola,
                                                          std::string_view documento,
                                                          std::string_view bytes) override;
};

} // namespace quenlora::escritorio
