#pragma once
// Register (TPV) mode: the stored flag of "caja.json", in force unless the run was started with
// "--sin-modo-tpv". Switching it on needs a device that can verify the person; switching it off
// while in force, from either side, needs a verification. The three commands run as tasks.

#include <expected>
#include <string_view>

#include "base/json.hpp"
#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

struct CerrojoCaja;

inline constexpr std::string_view mensaje_salida_modo_tpv =
    "Verifica que eres quien configuró la caja para salir del modo TPV";
inline constexpr std::string_view evento_salida_modo_tpv = "modo-tpv-salida";

// {"activo", "disponible"}. Never fails. Without `con_disponibilidad` the verifier is not
// asked and "disponible" reads false.
Json modo_tpv_estado(Aplicacion& app, bool con_disponibilidad = true);

// `ventana` is the calling web view's window, over which a prompt is shown (none: no parent).
std::expected<void, ErrorApp> modo_tpv_fijar(Aplicacion& app, const Ventana* ventana,
                                             CerrojoCaja& cerrojo, bool activar);

// From the till page only: verification first, then the flag (with `desactivar`), the window
// out of full screen and the event to every web view.
std::expected<void, ErrorApp> salir_modo_tpv(Aplicacion& app, VistaWeb& vista,
                                             const DocumentoEmisor& emisor, CerrojoCaja& cerrojo,
                                             bool desactivar);

} // namespace quenlora
