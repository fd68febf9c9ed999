#pragma once
// The product views as the interface steers them: back, reload, close, hide, zoom, move and
// focus act on the active product's view; readiness shows a view once its page is ready.
// With no active product, or when its view is gone, a command does nothing and answers null.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "espacio/productos_estado.hpp"
#include "espacio/ultimo_producto.hpp"
#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

// How long a new view waits for its page before it is shown anyway.
inline constexpr std::chrono::seconds espera_de_vista_lista{12};

// "producto-" followed by the key.
std::string etiqueta_de_producto(std::string_view clave);
// Whether a web view's label is a product view's.
bool es_vista_de_producto(std::string_view etiqueta);

// Command bodies.
std::expected<void, ErrorApp> atras_producto(Aplicacion& app, Productos& productos);
std::expected<void, ErrorApp> recargar_producto(Aplicacion& app, Productos& productos);
// Records the hidden mark even when no view is active; a stale request hides nothing (the
// number is judged within the interface's document `documento` that sent it).
std::expected<void, ErrorApp> ocultar_producto(Aplicacion& app, Productos& productos,
                                               std::optional<std::uint64_t> secuencia,
                                               std::uint64_t documento = 0);
// The interface's document `documento` is over (its web process ended): the product area is
// hidden, and no request of that document shows it again. A failure to hide is ignored.
void al_interrumpirse_la_interfaz(Aplicacion& app, Productos& productos, std::uint64_t documento);
// Keeps the factor (not a finite number: 1.0; else within 0.5 to 2.0) for views made later and
// sets it on every product view, hidden and inactive ones too; failures are ignored.
void zoom_producto(Aplicacion& app, Productos& productos, double zoom);
// Stores the area even when no view is active.
std::expected<void, ErrorApp> mover_producto(Aplicacion& app, Productos& productos,
                                             const Zona& zona);
// Gives the keyboard back to the active product's view.
std::expected<void, ErrorApp> enfocar_producto(Aplicacion& app, Productos& productos);

// The product's page is ready (it loaded, or the wait ran out): recorded always; the view is
// placed, shown and announced with "producto-listo" only while the product area is not
// hidden and the product is the active one. Every failure is ignored.
void marcar_producto_listo(Aplicacion& app, const std::string& clave);
// Marks the product ready once `espera_de_vista_lista` has passed on the runtime's clock,
// whether or not its page loaded meanwhile.
void marcar_listo_por_tiempo(Aplicacion& app, const std::string& clave);

// Closes every product view (each failure ignored) and forgets which are open, active and
// loaded, and that the area was hidden.
void cerrar_todos_los_productos(Aplicacion& app, Productos& productos);
// Closes one product's view when it exists; a failure is ignored.
void cerrar_webview_producto(Aplicacion& app, const std::string& clave);

// After the session was emptied: closes every product view, deletes "ultimo-producto" and
// clears the browsing data that all web views share. Every failure is ignored.
void limpiar_tras_cerrar_sesion(Aplicacion& app, Productos& productos);

} // namespace quenlora
