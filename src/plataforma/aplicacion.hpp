#pragma once
// The running application as the program's modules see it: its managed state, its windows
// and web views, events to pages, the main thread, the runtime, and the platform services.
// One class keeps what every platform shares; a back end supplies the platform's parts when it
// builds it and implements the few protected methods below.

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/carpetas.hpp"
#include "base/http.hpp"
#include "base/json.hpp"
#include "base/reloj.hpp"
#include "base/tiempo_de_ejecucion.hpp"
#include "plataforma/abridor.hpp"
#include "plataforma/bandeja.hpp"
#include "plataforma/credenciales.hpp"
#include "plataforma/estado_gestionado.hpp"
#include "plataforma/hilo_principal.hpp"
#include "plataforma/impresoras.hpp"
#include "plataforma/llamada.hpp"
#include "plataforma/notificaciones.hpp"
#include "plataforma/portapapeles.hpp"
#include "plataforma/puertos_serie.hpp"
#include "plataforma/sistema.hpp"
#include "plataforma/ventana.hpp"
#include "plataforma/verificacion.hpp"
#include "plataforma/vista_web.hpp"

namespace quenlora {

// Announced on the main thread when the web process of a window's own view (a page of the
// interface) ended, with {"etiqueta": the window's label, "documento": the number of the
// document it showed}. That document is over: its page comes back afresh, or the window says
// that it could not.
inline constexpr std::string_view anuncio_interfaz_interrumpida = "interfaz-interrumpida";

// What a back end hands the application when it builds it. Every part but the hook is required.
struct PartesDeLaPlataforma {
    std::shared_ptr<HiloPrincipal> hilo;
    Carpetas carpetas;
    std::unique_ptr<Reloj> reloj;                  // wall-clock time (log lines)
    std::unique_ptr<RelojMonotono> reloj_monotono; // the runtime's clock
    AlFallarUnaTarea al_fallar_una_tarea;          // hears of a task's exception
    std::optional<Icono> icono;
    std::unique_ptr<Bandeja> bandeja;
    std::unique_ptr<Portapapeles> portapapeles;
    std::unique_ptr<Credenciales> credenciales;
    std::unique_ptr<Verificacion> verificacion;
    std::unique_ptr<Notificaciones> notificaciones;
    std::unique_ptr<Abridor> abridor;
    std::unique_ptr<ColasDeImpresion> colas_de_impresion;
    std::unique_ptr<PuertosSerie> puertos_serie;
    std::unique_ptr<Sistema> sistema;
};

class Aplicacion {
  public:
    using Hecho = std::expected<void, std::string>;
    // Takes a command call that passed the permission grants; false when no command has its
    // name, leaving the call untouched.
    using Despachador = std::function<bool(Llamada&)>;

    virtual ~Aplicacion();
    Aplicacion(const Aplicacion&) = delete;
    Aplicacion& operator=(const Aplicacion&) = delete;

    // Managed state.
    EstadosGestionados& estados() { return estados_; }
    template <class T> std::shared_ptr<T> estado() { return estados_.obtener<T>(); }

    // Windows and web views by label; null when there is none.
    std::shared_ptr<Ventana> ventana(std::string_view etiqueta) const;
    std::shared_ptr<VistaWeb> vista(std::string_view etiqueta) const;
    // In the order they were created.
    std::vector<std::shared_ptr<VistaWeb>> vistas() const;
    // A window with its own web view (of the same label) showing a page of the embedded
    // interface. A label that a window or web view already has is refused.
    std::expected<std::shared_ptr<Ventana>, std::string>
    crear_ventana(DescripcionVentana descripcion);
    // A web view inside an existing window. A label that a web view already has is refused.
    std::expected<std::shared_ptr<VistaWeb>, std::string> crear_vista(Ventana& madre,
                                                                      DescripcionVista descripcion);

    // Events to pages: to every web view (and the application's own listeners), or to the
    // web view with one label.
    Hecho emitir(std::string_view evento, const Json& carga);
    Hecho emitir_a(std::string_view etiqueta, std::string_view evento, const Json& carga);
    // The application's own events, which no page sees (a link handed over by a later start
    // arrives as "deep-link://new-url"). Listeners run on the announcing thread.
    void escuchar(std::string evento, std::function<void(const Json&)> oyente);
    void anunciar(std::string_view evento, const Json& carga);

    // The main thread runs the window event loop and every window, tray and web-view
    // callback. `en_hilo_principal` queues work for it; `en_hilo_principal_y_esperar` runs
    // work there and answers its result (see `HiloPrincipal::ejecutar`).
    void en_hilo_principal(std::move_only_function<void()> trabajo);
    bool es_hilo_principal() const;
    template <class F> auto en_hilo_principal_y_esperar(F trabajo) {
        return partes_.hilo->ejecutar(std::move(trabajo));
    }
    TiempoDeEjecucion& tiempo_de_ejecucion() { return *tiempo_; }

    // Ends the event loop; the process then exits with `codigo`.
    void salir(int codigo) { terminar_bucle(codigo); }
    // Starts the program anew (after an installed update).
    void reiniciar() { reiniciar_programa(); }

    const Carpetas& carpetas() const { return partes_.carpetas; }
    const Reloj& reloj() const { return *partes_.reloj; }
    // The application's icon, when it has one.
    std::optional<Icono> icono_predeterminado() const;

    Bandeja& bandeja() { return *partes_.bandeja; }
    Portapapeles& portapapeles() { return *partes_.portapapeles; }
    Credenciales& credenciales() { return *partes_.credenciales; }
    Verificacion& verificacion() { return *partes_.verificacion; }
    Notificaciones& notificaciones() { return *partes_.notificaciones; }
    Abridor& abridor() { return *partes_.abridor; }
    ColasDeImpresion& colas_de_impresion() { return *partes_.colas_de_impresion; }
    PuertosSerie& puertos_serie() { return *partes_.puertos_serie; }
    Sistema& sistema() { return *partes_.sistema; }

    // The HTTP client through which the program reaches the web panel: the process's shared
    // client, unless the application hands out another one (tests trust their own authority).
    virtual std::expected<ClienteHttp, std::string> cliente_http() {
        return cliente_http_compartido();
    }

    // The command calls of pages that passed the grants go to the dispatcher.
    void fijar_despachador(Despachador despachador);
    bool despachar(Llamada& llamada) const;

  protected:
    Aplicacion(PartesDeLaPlataforma partes, EstadosGestionados estados);

    // --- What a back end implements, each called on the main thread ---

    // Builds a window and its own web view, and registers both before the page starts to load.
    virtual std::expected<std::shared_ptr<Ventana>, std::string>
    abrir_ventana(DescripcionVentana descripcion) = 0;
    // Builds a web view in `madre` (a registered window) and registers it before it loads.
    virtual std::expected<std::shared_ptr<VistaWeb>, std::string>
    abrir_vista(const std::shared_ptr<Ventana>& madre, DescripcionVista descripcion) = 0;
    // Hands an event to the pages that listen to it: every web view, or the one labelled
    // `destino`. Called on any thread.
    virtual Hecho entregar(const std::optional<std::string>& destino, std::string_view evento,
                           const Json& carga) = 0;
    // Called on any thread.
    virtual void terminar_bucle(int codigo) = 0;
    virtual void reiniciar_programa() = 0;
    // Told of every announcement, before its listeners (the test double keeps a record).
    virtual void al_anunciar(std::string_view /*evento*/, const Json& /*carga*/) {}

    // --- For the back ends ---

    void registrar(std::shared_ptr<Ventana> ventana);
    void registrar(std::shared_ptr<VistaWeb> vista);
    // A window or web view that is gone: no longer found by its label, kept alive until the
    // end, since it may be inside one of its own callbacks. A window's web views go with it.
    void retirar(const Ventana& ventana);
    void retirar(const VistaWeb& vista);
    // Lets go of the windows and web views retired so far. On the main thread, once the
    // callbacks that retired them have returned.
    void soltar_retiradas();
    // Destroys every window, then lets go of every window and web view outside the lock
    // (their destructors may talk to the platform). On the main thread, at the end.
    void destruir_ventanas();
    void fijar_icono(std::optional<Icono> icono);
    HiloPrincipal& hilo_principal() { return *partes_.hilo; }
    PartesDeLaPlataforma& partes() { return partes_; }

  private:
    bool etiqueta_ocupada(std::string_view etiqueta) const;
    // Runs the application's listeners of `evento`.
    void avisar(std::string_view evento, const Json& carga);

    EstadosGestionados estados_;
    PartesDeLaPlataforma partes_;

    // Windows and web views: registered and retired on the main thread, read from any.
    mutable std::mutex m_;
    std::map<std::string, std::shared_ptr<Ventana>, std::less<>> ventanas_;
    std::vector<std::shared_ptr<VistaWeb>> vistas_; // in creation order
    std::vector<std::shared_ptr<Ventana>> ventanas_retiradas_;
    std::vector<std::shared_ptr<VistaWeb>> vistas_retiradas_;
    std::multimap<std::string, std::function<void(const Json&)>> oyentes_;
    std::optional<Icono> icono_;
    Despachador despachador_;

    // Last: closed first, while everything its tasks use still exists.
    std::unique_ptr<TiempoDeEjecucion> tiempo_;
};

} // namespace quenlora
