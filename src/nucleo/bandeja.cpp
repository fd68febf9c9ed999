/*
 * Builds the tray icon from the translation table and routes its events. The menu item "abrir" and
 * a released left click on the icon show the main window, and "salir" quits. Closing the main
 * window either hides it into the tray or quits. The tray's callbacks capture the application by
 * reference, so the application must outlive the tray.
 */
#include "nucleo/bandeja.hpp"

#include "base/panico.hpp"
#include "contexto/configuracion.hpp"
#include "contexto/traducciones.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/vista.hpp"

namespace quenlora {
namespace {

// Looks up ajustes.bandeja.<id>; a missing level, a level that is not an object or a leaf that is
// not a string gives none.
std::optional<std::string> texto_de_bandeja(const Json& tabla, std::string_view id) {
    auto ajustes = tabla.find("ajustes");
    if (ajustes == tabla.end() || !ajustes->is_object()) return std::nullopt;
    auto bandeja = ajustes->find("bandeja");
    if (bandeja == ajustes->end() || !bandeja->is_object()) return std::nullopt;
    auto texto = bandeja->find(id);
    if (texto == bandeja->end() || !texto->is_string()) return std::nullopt;
    return texto->get<std::string>();
}

bool imagen_valida(const Icono& icono) {
    // The RGBA buffer must hold exactly four bytes per pixel, so 16×16 needs 1024 bytes; the
    // product is computed in std::size_t.
    return icono.ancho > 0 && icono.alto > 0 &&
           icono.rgba.size() == std::size_t{icono.ancho} * icono.alto * 4;
}

} // namespace

TablasDeTraduccion tablas_integradas() {
    // Spanish breaks out of the switch into the shared fallback, so any value not listed also gets
    // the Spanish table.
    return [](Idioma idioma) {
        switch (idioma) {
        case Idioma::en:
            return traducciones::tabla("en");
        case Idioma::ca:
            return traducciones::tabla("ca");
        case Idioma::es:
            break;
        }
        return traducciones::tabla("es");
    };
}

Idioma idioma_de_textos(std::optional<std::string_view> nombre) {
    // Only the first two letters count, and the match is case-sensitive: "ca-ES" gives Catalan,
    // while "EN", "fr" or a one-letter name gives Spanish.
    if (!nombre || nombre->size() < 2) return Idioma::es;
    std::string_view par = nombre->substr(0, 2);
    if (par == "ca") return Idioma::ca;
    if (par == "en") return Idioma::en;
    return Idioma::es;
}

Json cargar_traducciones(std::optional<std::string_view> nombre, const TablasDeTraduccion& tablas) {
    auto tabla = json::leer(tablas(idioma_de_textos(nombre)));
    // A built-in table that does not parse stops the program through panico.
    if (!tabla) panico("traducciones JSON: " + tabla.error());
    return std::move(*tabla);
}

std::string texto_de(const Json& tabla, std::initializer_list<const char*> ruta) {
    const Json* nodo = &tabla;
    for (const char* clave : ruta) {
        // A missing key or a node that is not an object anywhere on the path gives the empty
        // string, as does a leaf that is not a string.
        if (!nodo->is_object() || !nodo->contains(clave)) return {};
        nodo = &(*nodo)[clave];
    }
    return nodo->is_string() ? nodo->get<std::string>() : std::string();
}

std::string con_valor(std::string texto, std::string_view marca, std::string_view valor) {
    // The search resumes after the inserted value, so a value that contains the mark is not
    // replaced again. For example, the mark "{n}" with the value "{n}{n}" would otherwise never
    // finish.
    for (auto p = texto.find(marca); p != std::string::npos;
         p = texto.find(marca, p + valor.size()))
        texto.replace(p, marca.size(), valor);
    return texto;
}

std::expected<void, std::string> crear_bandeja(Aplicacion& app, const Json& tabla) {
    DescripcionBandeja d;
    for (std::string_view id : {"abrir", "salir"}) {
        auto texto = texto_de_bandeja(tabla, id);
        // The built-in tables hold both texts; a table without one leaves the program
        // without a tray rather than with a menu item that says nothing.
        if (!texto)
            return std::unexpected("la tabla de traducciones no tiene ajustes.bandeja." +
                                   std::string(id));
        d.menu.push_back({std::string(id), std::move(*texto), true});
    }
    d.id = "quenlora";
    d.descripcion_emergente = std::string(configuracion::nombre_producto);
    // A left click is handled by atender_icono_bandeja instead of opening the menu.
    d.menu_con_clic_izquierdo = false;
    // An icon whose size does not match its buffer is left out, and the tray is created without an
    // image.
    if (auto icono = app.icono_predeterminado(); icono && imagen_valida(*icono))
        d.imagen = std::move(*icono);
    d.al_elegir = [&app](const std::string& id) { atender_menu_bandeja(app, id); };
    d.al_evento_icono = [&app](const EventoIcono& e) { atender_icono_bandeja(app, e); };
    return app.bandeja().crear(std::move(d));
}

void atender_menu_bandeja(Aplicacion& app, std::string_view id) {
    if (id == "abrir")
        mostrar_ventana_principal(app);
    else if (id == "salir")
        app.salir(0);
}

void atender_icono_bandeja(Aplicacion& app, const EventoIcono& evento) {
    if (evento.tipo == TipoEventoIcono::clic && evento.boton == BotonRaton::izquierdo &&
        evento.estado == EstadoBoton::soltado)
        mostrar_ventana_principal(app);
}

void atender_cierre_principal(const EstadoDeCierre& estado, EventoVentana& evento) {
    if (evento.tipo != TipoEventoVentana::cierre_pedido) return;
    Aplicacion& app = *estado.app;
    // The calculator window is destroyed on every close request, including when the main window is
    // only hidden.
    if (auto calculadora = app.ventana(configuracion::etiqueta_calculadora))
        (void)calculadora->destruir();
    if (!estado.bandeja_creada) return app.salir(0);
    // The setting is read from the file on each close, so a saved change applies at once.
    if (!leer_ajustes(app.carpetas()).cerrarEnBandeja) return app.salir(0);
    auto ventana = estado.ventana.lock();
    if (!ventana) return app.salir(0);
    auto completa = ventana->esta_en_pantalla_completa();
    // If the fullscreen state cannot be read, or the window is fullscreen, the program quits
    // instead of hiding the window.
    if (!completa || *completa) return app.salir(0);
    // If hiding fails, the program quits; the close is prevented only after the window has
    // actually been hidden.
    if (!ventana->ocultar()) return app.salir(0);
    evento.impedir_cierre();
}

} // namespace quenlora
