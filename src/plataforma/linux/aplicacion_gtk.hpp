#pragma once
// The running application on GTK 3 and WebKitGTK 4.1: windows and web views by label, the
// shared browsing profile, events to listening pages, the main loop and its exit code, the
// runtime and the platform services.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "contexto/recursos.hpp"
#include "plataforma/aplicacion.hpp"
#include "plataforma/linux/hilo_principal_gtk.hpp"
#include "plataforma/linux/perfil.hpp"
#include "plataforma/linux/ventana_gtk.hpp"
#include "plataforma/linux/vista_web_gtk.hpp"
#include "plataforma/llamada.hpp"

namespace quenlora::escritorio {

struct OpcionesDeAplicacion {
    // The embedded interface, served on the internal scheme; lives for the whole run.
    const recursos::Tabla* tabla = nullptr;
    Carpetas carpetas;
    Entorno entorno;
    std::vector<std::string> argumentos; // the process's command line
    std::string directorio;              // its working directory
    std::optional<Icono> icono;
    // Every own command call that passed the grants.
    std::function<bool(Llamada&)> despachar;
};

class AplicacionGtk final : public Aplicacion {
  public:
    // On the main thread, after GTK was initialised.
    AplicacionGtk(OpcionesDeAplicacion opciones, EstadosGestionados estados,
                  std::shared_ptr<HiloPrincipalGtk> hilo);
    ~AplicacionGtk() override;
    AplicacionGtk(const AplicacionGtk&) = delete;
    AplicacionGtk& operator=(const AplicacionGtk&) = delete;

    EstadosGestionados& estados() override { return estados_; }
    std::shared_ptr<Ventana> ventana(std::string_view etiqueta) override;
    std::shared_ptr<VistaWeb> vista(std::string_view etiqueta) override;
    std::vector<std::shared_ptr<VistaWeb>> vistas() override;
    std::expected<std::shared_ptr<Ventana>, std::string>
    crear_ventana(DescripcionVentana descripcion) override;
    std::expected<std::shared_ptr<VistaWeb>, std::string>
    crear_vista(Ventana& madre, DescripcionVista descripcion) override;
    Hecho emitir(std::string_view evento, const Json& carga) override;
    Hecho emitir_a(std::string_view etiqueta, std::string_view evento, const Json& carga) override;
    void escuchar(std::string evento, std::function<void(const Json&)> oyente) override;
    void anunciar(std::string_view evento, const Json& carga) override;
    void en_hilo_principal(std::move_only_function<void()> trabajo) override;
    bool es_hilo_principal() const override { return hilo_->es_este_hilo(); }
    TiempoDeEjecucion& tiempo_de_ejecucion() override { return *tiempo_; }
    void salir(int codigo) override;
    void reiniciar() override;
    const Carpetas& carpetas() const override { return opciones_.carpetas; }
    const Reloj& reloj() const override { return reloj_; }
    std::optional<Icono> icono_predeterminado() const override { return opciones_.icono; }
    Bandeja& bandeja() override { return *bandeja_; }
    Portapapeles& portapapeles() override { return *portapapeles_; }
    Credenciales& credenciales() override { return *credenciales_; }
    Verificacion& verificacion() override { return *verificacion_; }
    Notificaciones& notificaciones() override { return *notificaciones_; }
    Abridor& abridor() override { return *abridor_; }
    ColasDeImpresion& colas_de_impresion() override { return *colas_; }
    PuertosSerie& puertos_serie() override { return *puertos_; }
    Sistema& sistema() override { return *sistema_; }

    // --- For the shell and its parts ---
    HiloPrincipalGtk& hilo() { return *hilo_; }
    Perfil& perfil() { return *perfil_; }
    // The window configured as the main one: the entry page, transparent, with its sizes.
    std::expected<std::shared_ptr<VentanaGtk>, std::string> crear_ventana_principal();
    std::shared_ptr<VentanaGtk> ventana_gtk(std::string_view etiqueta);
    std::shared_ptr<VistaWebGtk> vista_gtk(std::string_view etiqueta);
    // An own command call that passed the grants; false when no command has that name.
    bool despachar(Llamada& llamada) { return opciones_.despachar && opciones_.despachar(llamada); }
    void olvidar_vista(VistaWebGtk* vista);
    void olvidar_ventana(VentanaGtk* ventana);
    // Runs the main loop until an exit is requested and answers the exit code.
    int ejecutar_bucle();
    bool reinicio_pedido() const;

  private:
    std::expected<std::shared_ptr<VentanaGtk>, std::string>
    crear_ventana_de_interfaz(DescripcionVentana descripcion, FormaDeVentana forma);
    void avisar_oyentes(std::string_view evento, const Json& carga);
    void terminar_en_hilo_principal(int codigo);

    OpcionesDeAplicacion opciones_;
    EstadosGestionados estados_;
    std::shared_ptr<HiloPrincipalGtk> hilo_;
    RelojDelSistema reloj_;
    RelojMonotonoDelSistema reloj_monotono_;
    std::unique_ptr<Perfil> perfil_;
    std::unique_ptr<Bandeja> bandeja_;
    std::unique_ptr<Portapapeles> portapapeles_;
    std::unique_ptr<Credenciales> credenciales_;
    std::unique_ptr<Verificacion> verificacion_;
    std::unique_ptr<Notificaciones> notificaciones_;
    std::unique_ptr<Abridor> abridor_;
    std::unique_ptr<ColasDeImpresion> colas_;
    std::unique_ptr<PuertosSerie> puertos_;
    std::unique_ptr<Sistema> sistema_;

    // Windows and web views: touched on the main thread, read from any.
    mutable std::mutex m_;
    std::map<std::string, std::shared_ptr<VentanaGtk>, std::less<>> ventanas_;
    std::vector<std::shared_ptr<VistaWebGtk>> vistas_; // in creation order
    // Kept alive until the end: a window or view may be inside one of its own callbacks when
    // it goes.
    std::vector<std::shared_ptr<VentanaGtk>> ventanas_retiradas_;
    std::vector<std::shared_ptr<VistaWebGtk>> vistas_retiradas_;
    std::multimap<std::string, std::function<void(const Json&)>> oyentes_;

    GMainLoop* bucle_ = nullptr;
    std::optional<int> codigo_;
    bool reinicio_ = false;

    // Last: closed first, while everything its tasks use still exists.
    std::unique_ptr<TiempoDeEjecucion> tiempo_;
};

} // namespace quenlora::escritorio
