#include "espacio/calculadora.hpp"

#include <memory>
#include <utility>

#include "contexto/concesiones.hpp"
#include "contexto/configuracion.hpp"

namespace quenlora {
namespace {

std::expected<void, ErrorApp> como_error_app(const Ventana::Hecho& hecho) {
    if (!hecho) return std::unexpected(ErrorApp::interno(hecho.error()));
    return {};
}

// The window in front and the keyboard in its page: a window manager gives the window the
// keys, but the page has them only when its view is the window's focus, and the view is placed
// after the window is first shown, when there was nothing in it to take the focus.
std::expected<void, ErrorApp> dar_el_teclado(Ventana& ventana, VistaWeb& vista) {
    if (auto hecho = como_error_app(ventana.enfocar()); !hecho) return hecho;
    return como_error_app(vista.enfocar());
}

} // namespace

DescripcionVentana descripcion_calculadora(std::string titulo) {
    DescripcionVentana d;
    d.etiqueta = configuracion::etiqueta_calculadora;
    d.titulo = std::move(titulo);
    d.pagina = "index.html?utilidad=calculadora";
    d.ancho = 380;
    d.alto = 540;
    d.ancho_minimo = 340;
    d.alto_minimo = 480;
    d.siempre_encima = true;
    d.centrada = true;
    // Only the embedded interface; anything else is neither loaded nor opened elsewhere.
    d.al_navegar = [](const std::string& direccion) { return concesiones::es_local(direccion); };
    d.al_pedir_ventana = [](const std::string&) {};
    return d;
}

std::expected<void, ErrorApp> mostrar_calculadora(Aplicacion& app, const std::string& titulo) {
    auto ventana = app.ventana(configuracion::etiqueta_calculadora);
    if (auto vista = app.vista(configuracion::etiqueta_calculadora); ventana && vista) {
        if (auto hecho = como_error_app(ventana->desminimizar()); !hecho) return hecho;
        if (auto hecho = como_error_app(ventana->mostrar()); !hecho) return hecho;
        return dar_el_teclado(*ventana, *vista);
    }
    auto creada = app.crear_ventana(descripcion_calculadora(titulo));
    if (!creada) return std::unexpected(ErrorApp::interno(creada.error()));
    // Weak, so that the window's own handler does not keep it alive.
    std::weak_ptr<Ventana> debil = *creada;
    (*creada)->al_evento([debil](EventoVentana& evento) {
        if (evento.tipo != TipoEventoVentana::cierre_pedido) return;
        evento.impedir_cierre();
        if (auto v = debil.lock()) (void)v->ocultar();
    });
    // The window exists: a focus that fails leaves it as a click would find it.
    if (auto vista = app.vista(configuracion::etiqueta_calculadora))
        (void)dar_el_teclado(**creada, *vista);
    return {};
}

} // namespace quenlora
