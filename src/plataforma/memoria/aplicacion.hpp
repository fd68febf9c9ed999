#pragma once
// The application double: windows, web views and services in memory, a main thread of its
// own, a runtime on a clock the test moves, and a record of events, exits and restarts.

#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/aplicacion.hpp"
#include "plataforma/llamada.hpp"
#include "plataforma/memoria/hilo_principal.hpp"
#include "plataforma/memoria/servicios.hpp"
#include "plataforma/memoria/ventana.hpp"
#include "plataforma/memoria/vista_web.hpp"

namespace quenlora::memoria {

struct Emision {
    std::optional<std::string> destino; // none: every web view
    std::string evento;
    Json carga;
};

class AplicacionEnMemoria final : public Aplicacion {
  public:
    explicit AplicacionEnMemoria(Carpetas carpetas = {}, EstadosGestionados estados = {});
    ~AplicacionEnMemoria() override;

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
    const Carpetas& carpetas() const override { return carpetas_; }
    const Reloj& reloj() const override { return reloj_de_pared_; }
    std::optional<Icono> icono_predeterminado() const override;
    Bandeja& bandeja() override { return bandeja_; }
    Portapapeles& portapapeles() override { return portapapeles_; }
    Credenciales& credenciales() override { return credenciales_; }
    Verificacion& verificacion() override { return verificacion_; }
    Notificaciones& notificaciones() override { return notificaciones_; }
    Abridor& abridor() override { return abridor_; }
    ColasDeImpresion& colas_de_impresion() override { return colas_; }
    PuertosSerie& puertos_serie() override { return puertos_; }
    Sistema& sistema() override { return sistema_; }
    // The client set with `fijar_cliente_http`; without one, a failure, so that no test
    // reaches past this machine by mistake.
    std::expected<ClienteHttp, std::string> cliente_http() override;

    // --- For tests ---

    // A window with a web view of the same label, as the configured main window has.
    std::shared_ptr<VentanaEnMemoria> anadir_ventana(const std::string& etiqueta);
    std::shared_ptr<VentanaEnMemoria> ventana_en_memoria(std::string_view etiqueta);
    std::shared_ptr<VistaWebEnMemoria> vista_en_memoria(std::string_view etiqueta);
    // Fails "crear_ventana", "crear_vista", "emitir" when told to.
    Fallos& fallos() { return fallos_; }

    std::vector<Emision> emisiones() const;
    std::vector<Emision> anuncios() const;
    std::vector<int> salidas() const;
    // Blocks until an exit is requested and answers its code.
    int esperar_salida();
    int reinicios() const;
    // Exceptions that tasks let out, as "thread: text", in the order they came.
    std::vector<std::string> fallos_de_tareas() const;
    void fijar_icono(std::optional<Icono> icono);
    void fijar_cliente_http(std::optional<ClienteHttp> cliente);

    // Calls a command as the page of the web view `etiqueta` would: on the main thread,
    // through the installed dispatcher; an unknown name is rejected as the shell does.
    void fijar_despachador(std::function<bool(Llamada&)> despachador);
    std::future<Resultado> invocar(const std::string& etiqueta, const std::string& comando,
                                   std::variant<Json, CargaBruta> argumentos = Json::object());

    RelojMonotonoDePrueba& reloj_monotono() { return reloj_monotono_; }
    RelojDePrueba& reloj_de_pared() { return reloj_de_pared_; }
    HiloPrincipal& hilo_principal() { return *hilo_; }
    BandejaEnMemoria& bandeja_en_memoria() { return bandeja_; }
    PortapapelesEnMemoria& portapapeles_en_memoria() { return portapapeles_; }
    CredencialesEnMemoria& credenciales_en_memoria() { return credenciales_; }
    VerificacionEnMemoria& verificacion_en_memoria() { return verificacion_; }
    NotificacionesEnMemoria& notificaciones_en_memoria() { return notificaciones_; }
    AbridorEnMemoria& abridor_en_memoria() { return abridor_; }
    ColasDeImpresionEnMemoria& colas_en_memoria() { return colas_; }
    PuertosSerieEnMemoria& puertos_en_memoria() { return puertos_; }
    SistemaEnMemoria& sistema_en_memoria() { return sistema_; }

  private:
    void olvidar_ventana(const std::string& etiqueta);
    void olvidar_vista(const std::string& etiqueta);
    // Records the event in `lista` and hands it to the application's listeners.
    void repartir(std::vector<Emision>& lista, std::string_view evento, const Json& carga);

    Carpetas carpetas_;
    RelojMonotonoDePrueba reloj_monotono_;
    RelojDePrueba reloj_de_pared_;
    std::shared_ptr<HiloPrincipal> hilo_;
    EstadosGestionados estados_;
    BandejaEnMemoria bandeja_;
    PortapapelesEnMemoria portapapeles_;
    CredencialesEnMemoria credenciales_;
    VerificacionEnMemoria verificacion_;
    NotificacionesEnMemoria notificaciones_;
    AbridorEnMemoria abridor_;
    ColasDeImpresionEnMemoria colas_;
    PuertosSerieEnMemoria puertos_;
    SistemaEnMemoria sistema_;
    Fallos fallos_;

    mutable std::mutex m_;
    std::condition_variable cv_salida_;
    std::map<std::string, std::shared_ptr<VentanaEnMemoria>, std::less<>> ventanas_;
    std::vector<std::shared_ptr<VistaWebEnMemoria>> vistas_; // in creation order
    std::vector<std::shared_ptr<VentanaEnMemoria>> retiradas_;
    std::vector<std::shared_ptr<VistaWebEnMemoria>> vistas_retiradas_;
    std::multimap<std::string, std::function<void(const Json&)>> oyentes_;
    std::vector<Emision> emisiones_, anuncios_;
    std::vector<int> salidas_;
    int reinicios_ = 0;
    std::optional<Icono> icono_;
    std::optional<ClienteHttp> cliente_http_;
    std::function<bool(Llamada&)> despachador_;
    std::vector<std::string> fallos_de_tareas_;

    // Last: closed first, while everything its tasks use still exists.
    std::unique_ptr<TiempoDeEjecucion> tiempo_;
};

} // namespace quenlora::memoria
