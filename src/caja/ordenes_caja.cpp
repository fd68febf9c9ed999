/*
 * Carries out the till page's requests: reading the till state, choosing a printer and paper
 * width, opening the cash drawer, entering and leaving full screen, and printing. Every command
 * reachable from the till page first runs comprobar_origen_caja on the calling view. Settings are
 * read again from the program's folders on each call, and writes go through cambiar_ajustes_caja
 * under the CerrojoCaja the caller holds. Printing chains the settings, renderizar_documento and
 * enviar, which hands the bytes to the application's print queues or serial ports.
 */
#include "caja/ordenes_caja.hpp"

#include "caja/ajustes_caja.hpp"
#include "caja/impresion.hpp"

namespace quenlora {
namespace {

// Passes a failure on as the command's answer.
#define CAJA_PROBAR(expr)                                                                          \
    if (auto r_ = (expr); !r_) return std::unexpected(std::move(r_.error()))

Hecho enviar(Aplicacion& app, const ConexionImpresora& conexion, std::string_view bytes) {
    return enviar_a_impresora(conexion, bytes, app.colas_de_impresion(), app.puertos_serie());
}

} // namespace

Hecho pantalla_completa(VistaWeb& vista, bool activa) {
    auto ventana = vista.ventana();
    // A missing window and a refused change both come back as the same prefix followed by the
    // platform's text.
    if (!ventana)
        return std::unexpected(std::string(pantalla_completa_no_cambiada) + ventana.error());
    if (auto r = (*ventana)->fijar_pantalla_completa(activa); !r)
        return std::unexpected(std::string(pantalla_completa_no_cambiada) + r.error());
    return {};
}

Respondido estado_app(Aplicacion& app, VistaWeb& vista, const DocumentoEmisor& emisor) {
    auto direccion = comprobar_origen_caja(vista, emisor);
    if (!direccion) return std::unexpected(std::move(direccion.error()));
    auto ajustes = leer_ajustes_caja(app.carpetas());
    if (!ajustes) return std::unexpected(std::move(ajustes.error()));
    Json estado = Json::object();
    estado["enApp"] = true;
    // The address is the one the guard checked. The width falls back to 42 when none is stored, as
    // printing does, and a missing printer reads as null.
    estado["url"] = direccion->href();
    estado["columnas"] = ajustes->columnas.value_or(columnas_por_defecto);
    estado["impresora"] = ajustes->impresora ? conexion_a_json(*ajustes->impresora) : Json(nullptr);
    estado["modoTpv"] = modo_tpv_efectivo(*ajustes, app.sistema().argumentos_del_proceso());
    return estado;
}

Respondido listar_impresoras(Aplicacion& app, VistaWeb& vista, const DocumentoEmisor& emisor) {
    CAJA_PROBAR(comprobar_origen_caja(vista, emisor));
    auto lista = enumerar_impresoras(app.colas_de_impresion(), app.puertos_serie());
    if (!lista) return std::unexpected(std::move(lista.error()));
    return impresoras_a_json(*lista);
}

Hecho elegir_impresora(Aplicacion& app, VistaWeb& vista, const DocumentoEmisor& emisor,
                       CerrojoCaja& cerrojo, const ConexionImpresora& conexion) {
    CAJA_PROBAR(comprobar_origen_caja(vista, emisor));
    // The connection is checked against the queues and ports present now; one that fails this
    // check is not stored.
    CAJA_PROBAR(
        validar_conexion_impresora(conexion, app.colas_de_impresion(), app.puertos_serie()));
    return cambiar_ajustes_caja(app.carpetas(), cerrojo,
                                [&](AjustesCaja& a) { a.impresora = conexion; });
}

Hecho fijar_columnas(Aplicacion& app, VistaWeb& vista, const DocumentoEmisor& emisor,
                     CerrojoCaja& cerrojo, std::uint8_t columnas) {
    CAJA_PROBAR(comprobar_origen_caja(vista, emisor));
    // These are the same two widths renderizar_documento accepts, so a width stored here is one
    // that printing takes.
    if (columnas != 42 && columnas != 48) return std::unexpected(std::string(columnas_no_validas));
    return cambiar_ajustes_caja(app.carpetas(), cerrojo,
                                [&](AjustesCaja& a) { a.columnas = columnas; });
}

Hecho abrir_cajon(Aplicacion& app, VistaWeb& vista, const DocumentoEmisor& emisor) {
    CAJA_PROBAR(comprobar_origen_caja(vista, emisor));
    auto ajustes = leer_ajustes_caja(app.carpetas());
    if (!ajustes) return std::unexpected(std::move(ajustes.error()));
    // The drawer pulse goes out through the chosen printer, so without one nothing is sent.
    if (!ajustes->impresora) return std::unexpected(std::string(sin_impresora));
    return enviar(app, *ajustes->impresora, pulso_del_cajon);
}

Hecho entrar_quiosco(VistaWeb& vista, const DocumentoEmisor& emisor) {
    CAJA_PROBAR(comprobar_origen_caja(vista, emisor));
    return pantalla_completa(vista, true);
}

Hecho salir_quiosco(Aplicacion& app, VistaWeb& vista, const DocumentoEmisor& emisor) {
    CAJA_PROBAR(comprobar_origen_caja(vista, emisor));
    auto ajustes = leer_ajustes_caja(app.carpetas());
    if (!ajustes) return std::unexpected(std::move(ajustes.error()));
    // The till page leaves register mode only through the verified way out.
    if (modo_tpv_efectivo(*ajustes, app.sistema().argumentos_del_proceso()))
        return std::unexpected(std::string(modo_tpv_activo));
    return pantalla_completa(vista, false);
}

// No till-page guard runs here: this serves the application's own interface, and its error is
// wrapped as an internal ErrorApp.
std::expected<void, ErrorApp> quiosco_aplicar(VistaWeb& vista, bool activo) {
    auto r = pantalla_completa(vista, activo);
    if (!r) return std::unexpected(ErrorApp::interno(std::move(r.error())));
    return {};
}

Hecho imprimir_documento(Aplicacion& app, VistaWeb& vista, const DocumentoEmisor& emisor,
                         const DocumentoImpresion& documento) {
    CAJA_PROBAR(comprobar_origen_caja(vista, emisor));
    auto ajustes = leer_ajustes_caja(app.carpetas());
    if (!ajustes) return std::unexpected(std::move(ajustes.error()));
    // Checked and rendered before the printer is looked at, so a faulty document is reported
    // with its own text even where no printer is chosen.
    auto bytes = renderizar_documento(documento, ajustes->columnas);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    // The printer is looked up only after a successful render, and the whole stream goes out in a
    // single send.
    if (!ajustes->impresora) return std::unexpected(std::string(sin_impresora));
    return enviar(app, *ajustes->impresora, *bytes);
}

} // namespace quenlora
