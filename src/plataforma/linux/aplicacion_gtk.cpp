#include "plataforma/linux/aplicacion_gtk.hpp"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include <glib-unix.h>

#include "base/pagina_de_texto.hpp"
#include "contexto/configuracion.hpp"
#include "nucleo/bandeja.hpp"
#include "plataforma/linux/abridor_gio.hpp"
#include "plataforma/linux/bandeja_sni.hpp"
#include "plataforma/linux/colas_cups.hpp"
#include "plataforma/linux/credenciales_libsecret.hpp"
#include "plataforma/linux/diagnostico.hpp"
#include "plataforma/linux/esquema_interno.hpp"
#include "plataforma/linux/notificaciones_libnotify.hpp"
#include "plataforma/linux/portapapeles_gtk.hpp"
#include "plataforma/linux/puertos_termios.hpp"
#include "plataforma/linux/sistema_linux.hpp"
#include "plataforma/linux/verificacion_linux.hpp"

namespace quenlora::escritorio {
namespace {

// The Secret Service store and this system's verifier (none exists here: it answers
// "not available").
std::unique_ptr<Credenciales> credenciales_del_sistema() {
    return std::make_unique<escritorio::CredencialesLibsecret>();
}
std::unique_ptr<Verificacion> verificacion_del_sistema() {
    return std::make_unique<escritorio::VerificacionLinux>();
}

std::unique_ptr<ColasDeImpresion> colas_del_sistema() {
    return std::make_unique<ColasCups>();
}
std::unique_ptr<PuertosSerie> puertos_del_sistema() {
    return std::make_unique<PuertosTermios>();
}

std::string pagina_de(std::string_view url) {
    std::string_view origen = configuracion::origen_interno;
    if (url.starts_with(origen)) url.remove_prefix(origen.size());
    if (url.starts_with('/')) url.remove_prefix(1);
    return std::string(url);
}

// Where a window shows its own message: an address of the interface's origin (its view goes
// nowhere else) that names no page of it, so that the message is told from a page.
std::string direccion_del_aviso() {
    return std::string(configuracion::origen_interno) + "/interfaz-interrumpida";
}

// Said in place of a window's page whose web process kept ending, in the person's language and
// in the words the product views use for the same, with a link that loads the page again.
std::string aviso_de_interfaz_caida(Sistema& sistema, std::string_view nombre,
                                    const std::string& pagina) {
    auto idiomas = sistema.idiomas_preferidos();
    std::optional<std::string_view> idioma;
    if (!idiomas.empty()) idioma = idiomas.front();
    const Json tabla = cargar_traducciones(idioma, tablas_integradas());
    const Json espanol = cargar_traducciones("es", tablas_integradas());
    // The Catalan table holds only some texts; the others are said in Spanish.
    auto texto = [&](const char* clave) {
        auto t = texto_de(tabla, {"producto", clave});
        return t.empty() ? texto_de(espanol, {"producto", clave}) : t;
    };
    return pagina_de_texto(con_valor(texto("caidoDeNuevo"), "{{nombre}}", nombre),
                           texto("caidoAyuda"), EnlaceDeTexto{texto("recargar"), pagina});
}

// What a window's own view remembers of the ends of its web process.
struct CaidasDeLaInterfaz {
    CaidasRecientes recientes;
    // The message was asked for and no page has come since.
    bool avisada = false;
};

PartesDeLaPlataforma partes_del_sistema(const OpcionesDeAplicacion& o,
                                        const std::shared_ptr<HiloPrincipalGtk>& hilo) {
    PartesDeLaPlataforma p;
    p.hilo = hilo;
    p.carpetas = o.carpetas;
    p.reloj = std::make_unique<RelojDelSistema>();
    p.reloj_monotono = std::make_unique<RelojMonotonoDelSistema>();
    p.al_fallar_una_tarea = &anotar_fallo_de_tarea;
    p.icono = o.icono;
    p.bandeja = std::make_unique<BandejaSni>();
    p.portapapeles = std::make_unique<PortapapelesGtk>(*hilo);
    p.credenciales = credenciales_del_sistema();
    p.verificacion = verificacion_del_sistema();
    p.notificaciones = std::make_unique<NotificacionesLibnotify>();
    p.abridor = std::make_unique<AbridorGio>();
    p.colas_de_impresion = colas_del_sistema();
    p.puertos_serie = puertos_del_sistema();
    p.sistema = std::make_unique<SistemaLinux>(o.entorno, o.argumentos, o.directorio, o.programa);
    return p;
}

} // namespace

AplicacionGtk::AplicacionGtk(OpcionesDeAplicacion opciones, EstadosGestionados estados,
                             std::shared_ptr<HiloPrincipalGtk> hilo)
    : Aplicacion(partes_del_sistema(opciones, hilo), std::move(estados)),
      opciones_(std::move(opciones)), perfil_(std::make_unique<Perfil>(opciones_.carpetas.datos)) {
    fijar_despachador(opciones_.despachar);
    if (opciones_.tabla != nullptr)
        registrar_esquema_interno(perfil_->contexto(), *opciones_.tabla);
    // The pages' languages (navigator.languages, Accept-Language) from the same system facts
    // as the native texts, so that the window and its pages agree.
    if (auto idiomas = sistema().idiomas_preferidos(); !idiomas.empty()) {
        std::vector<const char*> lista;
        for (const auto& i : idiomas)
            lista.push_back(i.c_str());
        lista.push_back(nullptr);
        webkit_web_context_set_preferred_languages(perfil_->contexto(), lista.data());
    }
    g_signal_connect(perfil_->contexto(), "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* descarga, void*) {
                         WebKitWebView* w = webkit_download_get_web_view(descarga);
                         if (w == nullptr) return;
                         auto* vista = static_cast<VistaWebGtk*>(
                             g_object_get_data(G_OBJECT(w), "quenlora-vista"));
                         if (vista != nullptr) vista->atender_descarga(descarga);
                     }),
                     nullptr);
    // Ctrl+C (SIGINT) and a desktop's log-out (SIGTERM) end the program as its "Salir" does.
    // GLib's handler only wakes the main loop, which then runs this callback outside the
    // signal's context; until the application is gone a repeated signal changes nothing.
    for (int senal : {SIGINT, SIGTERM})
        fuentes_de_senales_.push_back(g_unix_signal_add(
            senal,
            +[](gpointer datos) -> gboolean {
                static_cast<AplicacionGtk*>(datos)->salir(0);
                return G_SOURCE_CONTINUE;
            },
            this));
}

AplicacionGtk::~AplicacionGtk() {
    // Tasks may wait for the main thread: it keeps serving them while the runtime closes.
    std::atomic<bool> cerrado = false;
    std::thread cierre([&] {
        tiempo_de_ejecucion().cerrar();
        cerrado = true;
        g_main_context_wakeup(nullptr);
    });
    while (!cerrado)
        g_main_context_iteration(nullptr, TRUE);
    cierre.join();
    hilo().cerrar();
    destruir_ventanas();
    for (guint fuente : fuentes_de_senales_)
        g_source_remove(fuente);
}

HiloPrincipalGtk& AplicacionGtk::hilo() {
    return static_cast<HiloPrincipalGtk&>(hilo_principal());
}

std::shared_ptr<VentanaGtk> AplicacionGtk::ventana_gtk(std::string_view etiqueta) {
    return std::static_pointer_cast<VentanaGtk>(ventana(etiqueta));
}

std::shared_ptr<VistaWebGtk> AplicacionGtk::vista_gtk(std::string_view etiqueta) {
    return std::static_pointer_cast<VistaWebGtk>(vista(etiqueta));
}

std::expected<std::shared_ptr<VentanaGtk>, std::string>
AplicacionGtk::crear_ventana_de_interfaz(DescripcionVentana descripcion, FormaDeVentana forma) {
    auto ventana = std::make_shared<VentanaGtk>(*this, descripcion, forma);
    DescripcionVista d;
    d.etiqueta = descripcion.etiqueta;
    d.direccion = std::string(configuracion::origen_interno) + "/" + descripcion.pagina;
    if (forma.transparente) d.fondo = Color{0, 0, 0, 0};
    if (descripcion.al_navegar)
        d.al_navegar = [al_navegar = std::move(descripcion.al_navegar)](const Navegacion& n) {
            return al_navegar(n.direccion);
        };
    // The interface opens outside addresses through the opener and frames no other origin;
    // its own page never goes elsewhere.
    d.origen_fijo = std::string(configuracion::origen_interno);
    if (descripcion.al_pedir_ventana)
        d.al_pedir_ventana = [al_pedir = std::move(descripcion.al_pedir_ventana)](
                                 const Navegacion& n) { al_pedir(n.direccion); };
    // WebKit keeps a page's last frame on the screen when its web process ends (a crash of the
    // engine or the graphics driver, or a kill): the window would look alive and take no click.
    // The page is loaded again, a few times at most within a while; after that the window says
    // so in place of a page that keeps ending its process. Either waits for the next turn of the
    // main loop, out of WebKit's own handling of the end.
    auto propia = std::make_shared<std::weak_ptr<VistaWebGtk>>();
    auto caidas = std::make_shared<CaidasDeLaInterfaz>();
    const std::string aviso = direccion_del_aviso();
    d.al_cargar = [caidas, aviso](const EventoCarga& e) {
        if (e.fase == FaseDeCarga::empezada && e.direccion != aviso) caidas->avisada = false;
    };
    d.al_fallar = [this, propia, caidas, aviso, etiqueta = descripcion.etiqueta,
                   nombre = descripcion.titulo, pagina = d.direccion](FalloDeVista fallo) {
        auto vista = propia->lock();
        if (fallo != FalloDeVista::proceso_terminado || !vista) return;
        const DocumentoEmisor documento = vista->documento().emisor();
        anunciar(anuncio_interfaz_interrumpida,
                 Json{{"etiqueta", etiqueta}, {"documento", documento.numero}});
        // The message's own last frame is the message; once it was asked for, nothing more
        // until a page of the interface comes.
        if (documento.direccion == aviso || caidas->avisada) return;
        const bool otra_vez = caidas->recientes.anotar(tiempo_de_ejecucion().reloj().ahora());
        std::string html;
        if (!otra_vez) {
            caidas->avisada = true;
            html = aviso_de_interfaz_caida(sistema(), nombre, pagina);
        }
        hilo().publicar([propia, otra_vez, html = std::move(html), aviso] {
            auto vista = propia->lock();
            if (!vista || vista->cerrada()) return;
            if (otra_vez)
                vista->cargar();
            else
                vista->cargar_texto(html, aviso);
        });
    };
    auto vista = std::make_shared<VistaWebGtk>(*this, ventana, std::move(d));
    *propia = vista;
    ventana->poner_vista_propia(vista);
    registrar(std::shared_ptr<Ventana>(ventana));
    registrar(std::shared_ptr<VistaWeb>(vista));
    vista->cargar();
    return ventana;
}

std::expected<std::shared_ptr<VentanaGtk>, std::string> AplicacionGtk::crear_ventana_principal() {
    const auto& c = configuracion::ventana_principal;
    DescripcionVentana d;
    d.etiqueta = std::string(c.etiqueta);
    d.titulo = std::string(c.titulo);
    d.pagina = pagina_de(c.url);
    d.ancho = c.ancho;
    d.alto = c.alto;
    d.ancho_minimo = c.ancho_minimo;
    d.alto_minimo = c.alto_minimo;
    return hilo().ejecutar([&] {
        return crear_ventana_de_interfaz(std::move(d), FormaDeVentana{c.transparente, c.visible});
    });
}

std::expected<std::shared_ptr<Ventana>, std::string>
AplicacionGtk::abrir_ventana(DescripcionVentana descripcion) {
    auto v = crear_ventana_de_interfaz(std::move(descripcion), FormaDeVentana{});
    if (!v) return std::unexpected(v.error());
    return std::shared_ptr<Ventana>(*v);
}

std::expected<std::shared_ptr<VistaWeb>, std::string>
AplicacionGtk::abrir_vista(const std::shared_ptr<Ventana>& madre, DescripcionVista descripcion) {
    auto ventana = std::static_pointer_cast<VentanaGtk>(madre);
    if (ventana->destruida()) return std::unexpected(std::string("la ventana ya no existe"));
    auto vista = std::make_shared<VistaWebGtk>(*this, ventana, std::move(descripcion));
    ventana->poner_vista_encima(vista);
    registrar(std::shared_ptr<VistaWeb>(vista));
    vista->cargar();
    return vista;
}

Aplicacion::Hecho AplicacionGtk::entregar(const std::optional<std::string>& destino,
                                          std::string_view evento, const Json& carga) {
    en_hilo_principal([this, destino, evento = std::string(evento), carga] {
        for (auto& v : vistas())
            if (!destino || v->etiqueta() == *destino)
                static_cast<VistaWebGtk&>(*v).entregar(evento, carga);
    });
    return {};
}

void AplicacionGtk::terminar_en_hilo_principal(int codigo) {
    // The first request decides the code; the loop is already ending for it.
    if (codigo_) return;
    codigo_ = codigo;
    if (bucle_ != nullptr) g_main_loop_quit(bucle_);
}

void AplicacionGtk::terminar_bucle(int codigo) {
    if (es_hilo_principal()) return terminar_en_hilo_principal(codigo);
    en_hilo_principal([this, codigo] { terminar_en_hilo_principal(codigo); });
}

void AplicacionGtk::reiniciar_programa() {
    auto pedir = [this] {
        if (!codigo_) reinicio_ = true;
        terminar_en_hilo_principal(0);
    };
    if (es_hilo_principal()) return pedir();
    en_hilo_principal(pedir);
}

int AplicacionGtk::ejecutar_bucle() {
    if (!codigo_) {
        bucle_ = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(bucle_);
        g_main_loop_unref(bucle_);
        bucle_ = nullptr;
    }
    return codigo_.value_or(0);
}

bool AplicacionGtk::reinicio_pedido() const {
    return reinicio_;
}

std::expected<ClienteHttp, std::string> AplicacionGtk::cliente_http() {
    if (auto fijado = cliente_http_.copia()) return *fijado;
    return Aplicacion::cliente_http();
}

void AplicacionGtk::fijar_cliente_http(std::optional<ClienteHttp> cliente) {
    cliente_http_.con([&](auto& c) { c = std::move(cliente); });
}

} // namespace quenlora::escritorio
