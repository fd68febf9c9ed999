/*
 * Bodies of the commands that steer product web views. Most commands find the active product's
 * view through `Productos` and the label built from its key. A missing product or view answers
 * success with no action, and view failures become internal errors or are ignored. Readiness first
 * records that the page loaded, then shows the view only while its product is still active and the
 * area is not hidden. `marcar_listo_por_tiempo` schedules that same step after a fixed wait.
 * Closing every view resets the product state; closing the session also deletes the last-product
 * file and clears the browsing data.
 */
#include "espacio/productos.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "contexto/configuracion.hpp"
#include "espacio/zona.hpp"

namespace quenlora {
namespace {

// Null both when no product is active and when the active product's view no longer exists.
std::shared_ptr<VistaWeb> vista_activa(Aplicacion& app, Productos& productos) {
    auto activo = productos.producto_activo();
    if (!activo) return nullptr;
    return app.vista(etiqueta_de_producto(*activo));
}

// The view's failure message becomes the internal error's text.
std::expected<void, ErrorApp> como_error_app(const VistaWeb::Hecho& hecho) {
    if (!hecho) return std::unexpected(ErrorApp::interno(hecho.error()));
    return {};
}

} // namespace

std::string etiqueta_de_producto(std::string_view clave) {
    // For example, key "abc" gives "producto-abc".
    return std::string(configuracion::prefijo_etiqueta_producto) + std::string(clave);
}

bool es_vista_de_producto(std::string_view etiqueta) {
    // Any label starting with the prefix counts, even the bare prefix with no key after it.
    return etiqueta.starts_with(configuracion::prefijo_etiqueta_producto);
}

std::expected<void, ErrorApp> atras_producto(Aplicacion& app, Productos& productos) {
    auto vista = vista_activa(app, productos);
    if (!vista) return {};
    return como_error_app(vista->ejecutar_script("history.back()"));
}

std::expected<void, ErrorApp> recargar_producto(Aplicacion& app, Productos& productos) {
    auto vista = vista_activa(app, productos);
    if (!vista) return {};
    return como_error_app(vista->recargar());
}

std::expected<void, ErrorApp> ocultar_producto(Aplicacion& app, Productos& productos,
                                               std::optional<std::uint64_t> secuencia,
                                               std::uint64_t documento) {
    // `false` means a stale request; it answers success and hides nothing.
    if (!productos.fijar_oculto(true, secuencia, documento)) return {};
    auto vista = vista_activa(app, productos);
    if (!vista) return {};
    return como_error_app(vista->ocultar());
}

void al_interrumpirse_la_interfaz(Aplicacion& app, Productos& productos, std::uint64_t documento) {
    // Retires the document first, so any later hide or show request it sent is judged stale.
    productos.dejar_atras_el_documento(documento);
    if (auto vista = vista_activa(app, productos)) (void)vista->ocultar();
}

void zoom_producto(Aplicacion& app, Productos& productos, double zoom) {
    // Examples: 3.0 becomes 2.0, 0.1 becomes 0.5, and NaN or infinity becomes 1.0.
    const double factor = std::isfinite(zoom) ? std::clamp(zoom, 0.5, 2.0) : 1.0;
    productos.fijar_zoom_productos(factor);
    for (const auto& vista : app.vistas())
        if (es_vista_de_producto(vista->etiqueta())) (void)vista->fijar_zoom(factor);
}

std::expected<void, ErrorApp> mover_producto(Aplicacion& app, Productos& productos,
                                             const Zona& zona) {
    // Stored before looking for a view, so `marcar_producto_listo` can apply it when a view is
    // shown later.
    productos.fijar_zona(zona);
    auto vista = vista_activa(app, productos);
    if (!vista) return {};
    return aplicar_zona(*vista, zona);
}

std::expected<void, ErrorApp> enfocar_producto(Aplicacion& app, Productos& productos) {
    auto vista = vista_activa(app, productos);
    if (!vista) return {};
    return como_error_app(vista->enfocar());
}

void marcar_producto_listo(Aplicacion& app, const std::string& clave) {
    auto productos = app.estado<Productos>();
    // A failed product is never marked ready or shown; with no `Productos` state there is nothing
    // to do.
    if (!productos || productos->esta_fallido(clave)) return;
    // The load is recorded before the visibility checks, so it counts even when the view stays
    // hidden.
    productos->marcar_cargado(clave);
    // One accessor at a time: the active product may change between these steps.
    if (productos->esta_oculto()) return;
    if (productos->producto_activo() != clave) return;
    auto vista = app.vista(etiqueta_de_producto(clave));
    if (!vista) return;
    // The saved area is applied before showing, so the view appears already in place.
    if (auto zona = productos->zona_guardada()) (void)aplicar_zona(*vista, *zona);
    (void)vista->mostrar();
    (void)app.emitir("producto-listo", Json(clave));
}

void marcar_listo_por_tiempo(Aplicacion& app, const std::string& clave) {
    // `app` is captured by reference and must outlive the timer; the key is copied.
    app.tiempo_de_ejecucion().tras(espera_de_vista_lista,
                                   [&app, clave] { marcar_producto_listo(app, clave); });
}

void cerrar_todos_los_productos(Aplicacion& app, Productos& productos) {
    for (const auto& vista : app.vistas())
        if (es_vista_de_producto(vista->etiqueta())) (void)vista->cerrar();
    // State is reset only after the views were asked to close.
    productos.reiniciar_productos();
}

void cerrar_webview_producto(Aplicacion& app, const std::string& clave) {
    if (auto vista = app.vista(etiqueta_de_producto(clave))) (void)vista->cerrar();
}

void limpiar_tras_cerrar_sesion(Aplicacion& app, Productos& productos) {
    cerrar_todos_los_productos(app, productos);
    if (auto ruta = ruta_ultimo_producto(app)) {
        std::error_code ec;
        // The error_code overload reports a missing file or any failure without throwing.
        std::filesystem::remove(*ruta, ec);
    }
    if (auto principal = app.vista(configuracion::etiqueta_principal))
        (void)principal->borrar_datos_de_navegacion();
}

} // namespace quenlora
