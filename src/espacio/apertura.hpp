#pragma once
// Opening a product view: the existing view brought back at the zone, or a new one created
// hidden inside the calling window at the product's entry address, shown once its page is
// ready; at most three other product views are kept.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "acceso/sesion_estado.hpp"
#include "espacio/navegacion.hpp"
#include "espacio/productos_estado.hpp"
#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

// Product views kept besides the one being created.
inline constexpr std::size_t otras_vistas_de_producto = 3;
inline constexpr Color fondo_oscuro{18, 18, 20, 255};
inline constexpr Color fondo_claro{250, 250, 250, 255};

// The base user agent without control characters (U+0000-U+001F, U+007F-U+009F), at most its
// first 400 characters, its trailing white space removed, then one space and
// "QuenloraApp/" + the reduced version + " QuenloraPlat/escritorio"; the suffix alone when
// nothing but white space is left.
std::string agente_de_producto(std::string_view agente, std::string_view version);

// A copy of the product whose address is joined with `ruta` (none: unchanged). The route must
// pass `ruta_valida` ("ruta no válida") and stay on the product's https origin ("la ruta sale
// del origen del producto").
std::expected<Producto, ErrorApp>
url_con_ruta(const Producto& producto, const std::optional<std::string>& ruta,
             const std::function<bool(std::string_view)>& ruta_valida);

// The handlers of the product view `clave`: the policy decides every main-frame navigation; a
// request for a new window is decided as one for the view itself, and never opens a window;
// downloads go through the download policy.
void poner_manejadores(Aplicacion& app, DescripcionVista& d, const std::string& clave,
                       const GanchosDeNavegacion& ganchos);

struct PeticionDeApertura {
    std::string clave;
    Zona zona;
    bool oscuro = false;
    std::string agente;
    std::optional<std::string> ruta;
    std::optional<std::uint64_t> secuencia;
    // The interface's document that asked, by which its `secuencia` is judged.
    std::uint64_t documento = 0;
    // Asked by the interface by itself (a cover's retry), not by the person's click.
    bool automatica = false;
};

// The command body: true when the view existed with its page ready and is shown now; false
// when it will be shown once ready ("producto-listo"). Runs as a task: it waits for the
// product list and the ticket, and for the main thread to create the view.
std::expected<bool, ErrorApp> abrir_producto(Aplicacion& app, Ventana& ventana, Sesion& sesion,
                                             Productos& productos,
                                             const GanchosDeNavegacion& ganchos,
                                             const PeticionDeApertura& peticion);

} // namespace quenlora
