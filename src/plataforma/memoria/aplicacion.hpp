#pragma once
// The application double: windows, web views and services in memory, a main thread of its
// own, a runtime on a clock the test moves, and a record of events, exits and restarts.

#include <condition_variable>
#include <future>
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
    // `verificacion`, when given, stands in for the verification double (a test of a real
    // verifier); `verificacion_en_memoria` is then not to be asked for.
    explicit AplicacionEnMemoria(Carpetas carpetas = {}, EstadosGestionados estados = {},
                                 std::unique_ptr<Verificacion> verificacion = nullptr);
    ~AplicacionEnMemoria() override;

    // The client set with `fijar_cliente_http`; without one, a failure, so that no test
    // reaches past this machine by mistake.
    std::expected<ClienteHttp, std::string> cliente_http() override;

    // --- For tests ---

    // A window with a web view of the same label showing the interface's entry page, as the
    // configured main window has.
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
    using Aplicacion::fijar_icono;
    void fijar_cliente_http(std::optional<ClienteHttp> cliente);

    // Calls a command as the page of the web view `etiqueta` would: the message of its bridge
    // script, with the view's secret, to the program's bridge on the main thread, so that the
    // call passes the grants with the view's window and committed address.
    std::future<Resultado> invocar(const std::string& etiqueta, const std::string& comando,
                                   Json argumentos = Json::object());
    // Posts `mensaje` to the bridge as the page of the web view `etiqueta`; with no such view
    // the call is rejected.
    std::future<Resultado> enviar_mensaje(const std::string& etiqueta, std::string mensaje);

    RelojMonotonoDePrueba& reloj_monotono();
    RelojDePrueba& reloj_de_pared();
    HiloPrincipalEnMemoria& hilo_principal();
    BandejaEnMemoria& bandeja_en_memoria();
    PortapapelesEnMemoria& portapapeles_en_memoria();
    CredencialesEnMemoria& credenciales_en_memoria();
    VerificacionEnMemoria& verificacion_en_memoria();
    NotificacionesEnMemoria& notificaciones_en_memoria();
    AbridorEnMemoria& abridor_en_memoria();
    ColasDeImpresionEnMemoria& colas_en_memoria();
    PuertosSerieEnMemoria& puertos_en_memoria();
    SistemaEnMemoria& sistema_en_memoria();

  private:
    // Events, exits and restarts are recorded.
    Hecho entregar(const std::optional<std::string>& destino, std::string_view evento,
                   const Json& carga) override;
    void al_anunciar(std::string_view evento, const Json& carga) override;
    void terminar_bucle(int codigo) override;
    void reiniciar_programa() override;
    // Windows and web views are the doubles; "crear_ventana" and "crear_vista" fail on demand.
    std::expected<std::shared_ptr<Ventana>, std::string>
    abrir_ventana(DescripcionVentana descripcion) override;
    std::expected<std::shared_ptr<VistaWeb>, std::string>
    abrir_vista(const std::shared_ptr<Ventana>& madre, DescripcionVista descripcion) override;

    std::shared_ptr<VentanaEnMemoria> nueva_ventana(const std::string& etiqueta,
                                                    std::string direccion);

    Fallos fallos_;
    mutable std::mutex m_;
    std::condition_variable cv_salida_;
    std::vector<Emision> emisiones_, anuncios_;
    std::vector<int> salidas_;
    int reinicios_ = 0;
    std::vector<std::string> fallos_de_tareas_;
    std::optional<ClienteHttp> cliente_http_;
};

} // namespace quenlora::memoria
