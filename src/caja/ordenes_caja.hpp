#pragma once
// The synchronous till commands of the invoicing product's till page (and the one full-screen
// command of the application's own interface). Each runs the till-page guard first, on the web
// view that called it; the first rule that fails gives its text and nothing after it runs.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "caja/conexion.hpp"
#include "caja/documentos.hpp"
#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

struct CerrojoCaja;

// ESC p 0 25 250: a 50 ms pulse on the drawer kick connector's pin 2, then 500 ms off.
inline constexpr std::string_view pulso_del_cajon{"\x1B\x70\x00\x19\xFA", 5};

inline constexpr std::string_view sin_impresora = "Elige una impresora en Ajustes de caja";
inline constexpr std::string_view columnas_no_validas = "La impresora debe usar 42 o 48 columnas";
inline constexpr std::string_view modo_tpv_activo =
    "El modo TPV está activo: sal desde el menú de la caja";
inline constexpr std::string_view pantalla_completa_no_cambiada =
    "No se pudo cambiar la pantalla completa: ";

using Hecho = std::expected<void, std::string>;
using Respondido = std::expected<Json, std::string>;

Respondido estado_app(Aplicacion& app, VistaWeb& vista, const DocumentoEmisor& emisor);
Respondido listar_impresoras(Aplicacion& app, VistaWeb& vista, const DocumentoEmisor& emisor);
Hecho elegir_impresora(Aplicacion& app, VistaWeb& vista, const DocumentoEmisor& emisor,
                       CerrojoCaja& cerrojo, const ConexionImpresora& conexion);
Hecho fijar_columnas(Aplicacion& app, VistaWeb& vista, const DocumentoEmisor& emisor,
                     CerrojoCaja& cerrojo, std::uint8_t columnas);
Hecho abrir_cajon(Aplicacion& app, VistaWeb& vista, const DocumentoEmisor& emisor);
Hecho entrar_quiosco(VistaWeb& vista, const DocumentoEmisor& emisor);
Hecho salir_quiosco(Aplicacion& app, VistaWeb& vista, const DocumentoEmisor& emisor);
std::expected<void, ErrorApp> quiosco_aplicar(VistaWeb& vista, bool activo);
Hecho imprimir_documento(Aplicacion& app, VistaWeb& vista, const DocumentoEmisor& emisor,
                         const DocumentoImpresion& documento);

// Full screen on or off for the window of `vista`; the error is the full-screen text.
Hecho pantalla_completa(VistaWeb& vista, bool activa);

} // namespace quenlora
