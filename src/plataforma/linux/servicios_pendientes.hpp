#pragma once
// Stand-ins for the services whose Linux form comes with the till: print queues and serial
// ports. Each says plainly that it is not available.

#include "plataforma/impresoras.hpp"
#include "plataforma/puertos_serie.hpp"

namespace quenlora::escritorio {

class ColasDeImpresionNoDisponibles final : public ColasDeImpresion {
  public:
    std::expected<std::vector<std::string>, std::string> listar() override { return {}; }
    std::expected<void, FalloDeTrabajo> imprimir_en_bruto(std::string_view, std::string_view,
                                                          std::string_view) override;
};

class PuertosSerieNoDisponibles final : public PuertosSerie {
  public:
    std::expected<std::vector<std::string>, std::string> listar() override { return {}; }
    std::expected<void, FalloDePuerto> escribir(std::string_view, std::string_view) override;
};

} // namespace quenlora::escritorio
