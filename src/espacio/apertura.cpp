#include "espacio/apertura.hpp"

#include "base/utf8.hpp"
#include "contexto/configuracion.hpp"
#include "contexto/panel.hpp"
#include "espacio/descargas.hpp"
#include "espacio/entrada.hpp"
#include "espacio/lista_productos.hpp"
#include "espacio/productos.hpp"
#include "espacio/scripts_de_producto.hpp"
#include "espacio/ultimo_producto.hpp"
#include "espacio/vista_interrumpida.hpp"
#include "espacio/zona.hpp"

namespace quenlora {

void poner_manejadores(Aplicacion& app, DescripcionVista& d, const std::string& clave,
                       const GanchosDeNavegacion& ganchos) {
    auto reentradas = app.estado<ReentradasRecientes>();
    if (!reentradas) reentradas = std::make_shared<ReentradasRecientes>();
    auto aperturas = app.estado<AperturasRecientes>();
    if (!aperturas) aperturas = std::make_shared<AperturasRecientes>();
    auto decidir = [&app, ganchos, reentradas, aperturas,
                    clave](const Navegacion& n, const std::optional<std::string>& destino) {
        auto productos = app.estado<Productos>();
        auto leida = url::analizar(n.direccion);
        if (!productos || !leida) return false;
        return decidir_navegacion_producto(app, *productos, {*reentradas, *aperturas}, ganchos,
                                           *leida, destino, clave, n);
    };
    d.al_navegar = [decidir](const Navegacion& n) { return decidir(n, std::nullopt); };
    d.al_pedir_ventana = [decidir, clave](const Navegacion& n) { (void)decidir(n, clave); };
    d.al_cargar = [&app, ganchos, clave](const EventoCarga& e) {
        if (e.fase == FaseDeCarga::empezada)
            if (auto productos = app.estado<Productos>()) productos->quitar_fallido(clave);
        if (ganchos.al_cargar) ganchos.al_cargar(app, clave, e);
    };
    d.al_fallar = [&app, clave](FalloDeVista fallo) {
        al_interrumpirse_producto(app, clave, fallo);
    };
    d.al_descargar = [&app](EventoDescarga& e) { return gestionar_descarga(app, e); };
}

namespace {

// Shows the product once the wait has passed, as a finished load would, but only while the
// view it was started for is still the product's view: a view closed and made again in the
// meantime waits for its own load or its own timer.
void marcar_listo_si_sigue(Aplicacion& app, const std::string& clave,
                           std::weak_ptr<VistaWeb> creada) {
    app.tiempo_de_ejecucion().tras(espera_de_vista_lista, [&app, clave, creada] {
        auto vista = app.vista(etiqueta_de_producto(clave));
        if (!vista || vista != creada.lock()) return;
        marcar_producto_listo(app, clave);
    });
}

// A product whose view is still open: it becomes the most recently used, takes the new place and
// is shown at once only if its page has loaded (a page still loading shows itself when ready).
std::expected<bool, ErrorApp> mostrar_existente(Productos& productos, VistaWeb& vista,
                                                const Producto& producto,
                                                const PeticionDeApertura& p) {
    productos.pasar_al_final(p.clave);
    if (auto hecho = aplicar_zona(vista, p.zona); !hecho) return std::unexpected(hecho.error());
    if (p.ruta) (void)vista.navegar(producto.url);
    // Coming back to a view that could not show its page is a reason to try it again.
    else if (productos.esta_fallido(p.clave))
        (void)vista.recargar();
    if (!productos.esta_cargado(p.clave)) return false;
    if (auto hecho = vista.mostrar(); !hecho)
        return std::unexpected(ErrorApp::interno(hecho.error()));
    (void)vista.ejecutar_script(std::string(script_al_mostrar));
    return true;
}

} // namespace

std::string agente_de_producto(std::string_view agente, std::string_view version) {
    std::string sufijo = "QuenloraApp/" + version_reducida(version) + " QuenloraPlat/escritorio";
    const std::string leido = utf8::decodificar_con_perdida(agente);
    std::string base;
    std::size_t caracteres = 0;
    for (char32_t c : utf8::Escalares(leido)) {
        if (caracteres == 400) break;
        if (utf8::es_control(c)) continue;
        utf8::anadir(base, c);
        ++caracteres;
    }
    // Trailing white space goes; leading white space stays.
    std::size_t fin = 0;
    for (auto it = utf8::Escalares(base).begin(); it != utf8::Escalares(base).end(); ++it) {
        std::size_t siguiente = it.posicion();
        utf8::leer(base, siguiente);
        if (!utf8::es_espacio_blanco(*it)) fin = siguiente;
    }
    if (fin == 0) return sufijo;
    base.resize(fin);
    return base + " " + sufijo;
}

std::expected<Producto, ErrorApp>
url_con_ruta(const Producto& producto, const std::optional<std::string>& ruta,
             const std::function<bool(std::string_view)>& ruta_valida) {
    if (!ruta) return producto;
    if (!ruta_valida || !ruta_valida(*ruta))
        return std::unexpected(ErrorApp::interno("ruta no válida"));
    auto base = url::analizar(producto.url);
    if (!base) return std::unexpected(ErrorApp::interno(base.error()));
    auto unida = url::analizar(*ruta, *base);
    if (!unida) return std::unexpected(ErrorApp::interno(unida.error()));
    if (unida->esquema() != "https" || unida->origen() != base->origen())
        return std::unexpected(ErrorApp::interno("la ruta sale del origen del producto"));
    Producto copia = producto;
    copia.url = unida->href();
    return copia;
}

std::expected<bool, ErrorApp> abrir_producto(Aplicacion& app, Ventana& ventana, Sesion& sesion,
                                             Productos& productos,
                                             const GanchosDeNavegacion& ganchos,
                                             const PeticionDeApertura& p) {
    auto buscado = buscar_producto(app, productos, p.clave);
    if (!buscado) return std::unexpected(buscado.error());
    auto producto = url_con_ruta(*buscado, p.ruta, ganchos.ruta_valida);
    if (!producto) return std::unexpected(producto.error());

    productos.fijar_zona(p.zona);
    (void)productos.fijar_oculto(false, p.secuencia, p.documento);
    // The product opens all the same; the person hears that it will not be remembered.
    if (!guardar_ultimo_producto(app, p.clave)) avisar_guardado_fallido(app, "ultimo-producto");
    if (auto anterior = productos.fijar_activo(p.clave))
        if (auto vista = app.vista(etiqueta_de_producto(*anterior))) (void)vista->ocultar();

    const std::string etiqueta = etiqueta_de_producto(p.clave);
    if (auto vista = app.vista(etiqueta)) {
        if (!productos.tomar_reapertura(p.clave))
            return mostrar_existente(productos, *vista, *producto, p);
        // Its entry or its page could not be reached: a reload would reuse a spent ticket.
        (void)vista->cerrar();
        productos.quitar_fallido(p.clave);
    }

    for (const auto& desalojada : productos.desalojar_productos(p.clave, otras_vistas_de_producto))
        cerrar_webview_producto(app, desalojada);
    auto guardia = productos.empezar_creacion(p.clave);
    if (!guardia) return false;

    // A sign-out (or another sign-in) while the ticket is on its way leaves nothing behind.
    const auto epoca = sesion.epoca.load();
    auto entrada = url_de_entrada_producto(
        app, sesion, *producto, p.automatica ? Desbloqueo::sin_preguntar : Desbloqueo::preguntando);
    if (!entrada) return std::unexpected(entrada.error());
    if (sesion.epoca.load() != epoca) return std::unexpected(ErrorApp::unauthorized());

    const std::string version(configuracion::version);
    const Colocacion sitio = colocacion_de_zona(p.zona);
    DescripcionVista d;
    d.etiqueta = etiqueta;
    d.direccion = *entrada;
    d.agente_de_usuario = agente_de_producto(p.agente, version);
    d.fondo = p.oscuro ? fondo_oscuro : fondo_claro;
    d.scripts_de_inicio = {script_puente_caja(), crear_script_armazon(version)};
    d.x = sitio.x;
    d.y = sitio.y;
    d.ancho = sitio.ancho;
    d.alto = sitio.alto;
    poner_manejadores(app, d, p.clave, ganchos);
    auto creada = app.crear_vista(ventana, std::move(d));
    if (!creada) return std::unexpected(ErrorApp::interno(creada.error()));
    (void)(*creada)->ocultar();
    (void)(*creada)->fijar_zoom(productos.zoom_productos());
    productos.pasar_al_final(p.clave);
    marcar_listo_si_sigue(app, p.clave, *creada);
    return false;
}

} // namespace quenlora
