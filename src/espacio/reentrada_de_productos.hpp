#pragma once
// The re-entry of product views and their page loads, joined to the person's products and the
// product views that the workspace keeps.

#include <optional>
#include <string>

#include "acceso/reentrada.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

// The person's products and their entry addresses, as the re-entry asks for them.
FuenteDeProductos fuente_de_productos(Aplicacion& app);

// Starts the re-entry of the view of `clave` as a task of the runtime; nothing waits for it.
void lanzar_reentrada(Aplicacion& app, std::string clave, bool admitida);

// The page-load handler of the product view `clave`, `host_del_panel` being the panel's host
// when the view was opened. Once a page has finished loading: wakes the mail task after a page
// of the mail product, puts back a fragment kept across a re-entry, and marks the product ready,
// except on the panel's entry page, which is not yet the product's page. Main thread.
void al_cargar_producto(Aplicacion& app, const std::string& clave,
                        const std::optional<std::string>& host_del_panel,
                        const EventoCarga& evento);

} // namespace quenlora
