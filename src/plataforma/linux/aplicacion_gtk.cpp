#include "plataforma/linux/aplicacion_gtk.hpp"

#include <atomic>
#include <thread>

#include "contexto/configuracion.hpp"
#include "plataforma/linux/abridor_gio.hpp"
#include "plataforma/linux/bandeja_sni.hpp"
#include "plataforma/linux/credenciales_libsecret.hpp"
#include "plataforma/linux/diagnostico.hpp"
#include "plataforma/linux/esquema_interno.hpp"
#include "plataforma/linux/notificaciones_libnotify.hpp"
#include "plataforma/linux/portapapeles_gtk.hpp"
#include "plataforma/linux/servicios_pendientes.hpp"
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

// Print queues and serial ports come with the till.
std::unique_ptr<ColasDeImpresion> colas_del_sistema() {
    return std::make_unique<ColasDeImpresionNoDisponibles>();
}
std::unique_ptr<PuertosSerie> puertos_del_sistema() {
    return std::make_unique<PuertosSerieNoDisponibles>();
}

std::string pagina_de(std::string_view url) {
    std::string_view origen = configuracion::origen_interno;
    if (url.starts_with(origen)) url.remove_prefix(origen.size());
    if (url.starts_with('/')) url.remove_prefix(1);
    return std::string(url);
}

} // namespace

AplicacionGtk::AplicacionGtk(OpcionesDeAplicacion opciones, EstadosGestionados estados,
                             std::shared_ptr<HiloPrincipalGtk> hilo)
    : opciones_(std::move(opciones)), estados_(std::move(estados)), hilo_(std::move(hilo)),
      perfil_(std::make_unique<Perfil>(opciones_.carpetas.datos)),
      bandeja_(std::make_unique<BandejaSni>()),
      portapapeles_(std::make_unique<PortapapelesGtk>(*hilo_)),
      credenciales_(credenciales_del_sistema()), verificacion_(verificacion_del_sistema()),
      notificaciones_(std::make_unique<NotificacionesLibnotify>()),
      abridor_(std::make_unique<AbridorGio>()), colas_(colas_del_sistema()),
      puertos_(puertos_del_sistema()),
      sistema_(std::make_unique<SistemaLinux>(opciones_.entorno, opciones_.argumentos,
                                              opciones_.directorio)),
      tiempo_(std::make_unique<TiempoDeEjecucion>(reloj_monotono_, &anotar_fallo_de_tarea)) {
    if (opciones_.tabla != nullptr)
        registrar_esquema_interno(perfil_->contexto(), *opciones_.tabla);
    g_signal_connect(perfil_->contexto(), "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* descarga, void*) {
                         WebKitWebView* w = webkit_download_get_web_view(descarga);
                         if (w == nullptr) return;
                         auto* vista = static_cast<VistaWebGtk*>(
                             g_object_get_data(G_OBJECT(w), "quenlora-vista"));
                         if (vista != nullptr) vista->atender_descarga(descarga);
                     }),
                     nullptr);
}

AplicacionGtk::~AplicacionGtk() {
    // Tasks may wait for the main thread: it keeps serving them while the runtime closes.
    std::atomic<bool> cerrado = false;
    std::thread cierre([&] {
        tiempo_->cerrar();
        cerrado = true;
        g_main_context_wakeup(nullptr);
    });
    while (!cerrado)
        g_main_context_iteration(nullptr, TRUE);
    cierre.join();
    hilo_->cerrar();

    std::vector<std::shared_ptr<VentanaGtk>> ventanas;
    {
        std::lock_guard l(m_);
        for (auto& [_, v] : ventanas_)
            ventanas.push_back(v);
    }
    for (auto& v : ventanas)
        (void)v->destruir();
    ventanas.clear();
    // Released outside the lock, since their destructors talk to GTK.
    std::vector<std::shared_ptr<VistaWebGtk>> vistas, vistas_retiradas;
    std::vector<std::shared_ptr<VentanaGtk>> retiradas;
    std::map<std::string, std::shared_ptr<VentanaGtk>, std::less<>> restantes;
    {
        std::lock_guard l(m_);
        vistas.swap(vistas_);
        vistas_retiradas.swap(vistas_retiradas_);
        retiradas.swap(ventanas_retiradas_);
        restantes.swap(ventanas_);
    }
}

std::shared_ptr<Ventana> AplicacionGtk::ventana(std::string_view etiqueta) {
    return ventana_gtk(etiqueta);
}

std::shared_ptr<VentanaGtk> AplicacionGtk::ventana_gtk(std::string_view etiqueta) {
    std::lock_guard l(m_);
    auto it = ventanas_.find(etiqueta);
    return it == ventanas_.end() ? nullptr : it->second;
}

std::shared_ptr<VistaWeb> AplicacionGtk::vista(std::string_view etiqueta) {
    return vista_gtk(etiqueta);
}

std::shared_ptr<VistaWebGtk> AplicacionGtk::vista_gtk(std::string_view etiqueta) {
    std::lock_guard l(m_);
    for (const auto& v : vistas_)
        if (v->etiqueta() == etiqueta) return v;
    return nullptr;
}

std::vector<std::shared_ptr<VistaWeb>> AplicacionGtk::vistas() {
    std::lock_guard l(m_);
    return {vistas_.begin(), vistas_.end()};
}

std::expected<std::shared_ptr<VentanaGtk>, std::string>
AplicacionGtk::crear_ventana_de_interfaz(DescripcionVentana descripcion, FormaDeVentana forma) {
    if (ventana_gtk(descripcion.etiqueta) || vista_gtk(descripcion.etiqueta))
        return std::unexpected("ya existe una ventana " + descripcion.etiqueta);
    auto ventana = std::make_shared<VentanaGtk>(*this, descripcion, forma);
    DescripcionVista d;
    d.etiqueta = descripcion.etiqueta;
    d.direccion = std::string(configuracion::origen_interno) + "/" + descripcion.pagina;
    if (forma.transparente) d.fondo = Color{0, 0, 0, 0};
    d.al_navegar = std::move(descripcion.al_navegar);
    d.al_pedir_ventana = std::move(descripcion.al_pedir_ventana);
    auto vista = std::make_shared<VistaWebGtk>(*this, ventana, std::move(d));
    ventana->poner_vista_propia(vista);
    {
        std::lock_guard l(m_);
        ventanas_[descripcion.etiqueta] = ventana;
        vistas_.push_back(vista);
    }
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
    return hilo_->ejecutar([&] {
        return crear_ventana_de_interfaz(std::move(d), FormaDeVentana{c.transparente, c.visible});
    });
}

std::expected<std::shared_ptr<Ventana>, std::string>
AplicacionGtk::crear_ventana(DescripcionVentana descripcion) {
    return hilo_->ejecutar([&]() -> std::expected<std::shared_ptr<Ventana>, std::string> {
        auto v = crear_ventana_de_interfaz(std::move(descripcion), FormaDeVentana{});
        if (!v) return std::unexpected(v.error());
        return std::shared_ptr<Ventana>(*v);
    });
}

std::expected<std::shared_ptr<VistaWeb>, std::string>
AplicacionGtk::crear_vista(Ventana& madre, DescripcionVista descripcion) {
    return hilo_->ejecutar([&]() -> std::expected<std::shared_ptr<VistaWeb>, std::string> {
        auto ventana = ventana_gtk(madre.etiqueta());
        if (!ventana || ventana->destruida())
            return std::unexpected(std::string("la ventana ya no existe"));
        if (vista_gtk(descripcion.etiqueta))
            return std::unexpected("ya existe una vista " + descripcion.etiqueta);
        auto vista = std::make_shared<VistaWebGtk>(*this, ventana, std::move(descripcion));
        ventana->poner_vista_encima(vista);
        {
            std::lock_guard l(m_);
            vistas_.push_back(vista);
        }
        vista->cargar();
        return std::shared_ptr<VistaWeb>(vista);
    });
}

void AplicacionGtk::olvidar_vista(VistaWebGtk* vista) {
    std::lock_guard l(m_);
    std::erase_if(vistas_, [&](const std::shared_ptr<VistaWebGtk>& v) {
        if (v.get() != vista) return false;
        vistas_retiradas_.push_back(v);
        return true;
    });
}

void AplicacionGtk::olvidar_ventana(VentanaGtk* ventana) {
    std::lock_guard l(m_);
    for (auto it = ventanas_.begin(); it != ventanas_.end(); ++it) {
        if (it->second.get() != ventana) continue;
        ventanas_retiradas_.push_back(it->second);
        ventanas_.erase(it);
        return;
    }
}

void AplicacionGtk::avisar_oyentes(std::string_view evento, const Json& carga) {
    std::vector<std::function<void(const Json&)>> oyentes;
    {
        std::lock_guard l(m_);
        auto [desde, hasta] = oyentes_.equal_range(std::string(evento));
        for (auto it = desde; it != hasta; ++it)
            oyentes.push_back(it->second);
    }
    // Outside the lock: a listener may use the application.
    for (auto& o : oyentes)
        o(carga);
}

Aplicacion::Hecho AplicacionGtk::emitir(std::string_view evento, const Json& carga) {
    avisar_oyentes(evento, carga);
    hilo_->publicar([this, evento = std::string(evento), carga] {
        std::vector<std::shared_ptr<VistaWebGtk>> vistas;
        {
            std::lock_guard l(m_);
            vistas = vistas_;
        }
        for (auto& v : vistas)
            v->entregar(evento, carga);
    });
    return {};
}

Aplicacion::Hecho AplicacionGtk::emitir_a(std::string_view etiqueta, std::string_view evento,
                                          const Json& carga) {
    hilo_->publicar([this, etiqueta = std::string(etiqueta), evento = std::string(evento), carga] {
        if (auto v = vista_gtk(etiqueta)) v->entregar(evento, carga);
    });
    return {};
}

void AplicacionGtk::escuchar(std::string evento, std::function<void(const Json&)> oyente) {
    std::lock_guard l(m_);
    oyentes_.emplace(std::move(evento), std::move(oyente));
}

void AplicacionGtk::anunciar(std::string_view evento, const Json& carga) {
    avisar_oyentes(evento, carga);
}

void AplicacionGtk::en_hilo_principal(std::move_only_function<void()> trabajo) {
    hilo_->publicar(std::move(trabajo));
}

void AplicacionGtk::terminar_en_hilo_principal(int codigo) {
    // The first request decides the code; the loop is already ending for it.
    if (codigo_) return;
    codigo_ = codigo;
    if (bucle_ != nullptr) g_main_loop_quit(bucle_);
}

void AplicacionGtk::salir(int codigo) {
    if (hilo_->es_este_hilo()) return terminar_en_hilo_principal(codigo);
    hilo_->publicar([this, codigo] { terminar_en_hilo_principal(codigo); });
}

void AplicacionGtk::reiniciar() {
    auto pedir = [this] {
        if (!codigo_) reinicio_ = true;
        terminar_en_hilo_principal(0);
    };
    if (hilo_->es_este_hilo()) return pedir();
    hilo_->publicar(pedir);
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

} // namespace quenlora::escritorio
