#pragma once
// Stand-ins for the services whose Linux form comes with other parts of the program: the
// credential store and the user verification (the sign-in), print queues and serial ports
// (the till). Each says plainly that it is not available.

#include "plataforma/credenciales.hpp"
#include "plataforma/impresoras.hpp"
#include "plataforma/puertos_serie.hpp"
#include "plataforma/verificacion.hpp"

namespace quenlora::escritorio {

class CredencialesNoDisponibles final : public Credenciales {
  public:
    std::expected<std::optional<std::string>, std::string> leer(std::string_view,
                                                                std::string_view) override;
    std::expected<void, std::string> guardar(std::string_view, std::string_view,
                                             std::string_view) override;
    std::expected<void, std::string> borrar(std::string_view, std::string_view) override;
};

class VerificacionNoDisponible final : public Verificacion {
  public:
    bool disponible() override { return false; }
    ResultadoVerificacion verificar(const Ventana*, std::string_view) override {
        return ResultadoVerificacion::NoDisponible;
    }
};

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
