#pragma once
// The running application as the program's modules see it: its managed state, its windows
// and web views, events to pages, the main thread, the runtime, and the platform services.

#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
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
#include "plataforma/impresoras.hpp"
#include "plataforma/notificaciones.hpp"
#include "plataforma/portapapeles.hpp"
#include "plataforma/puertos_serie.hpp"
#include "plataforma/sistema.hpp"
#include "plataforma/ventana.hpp"
#include "plataforma/verificacion.hpp"
#include "plataforma/vista_web.hpp"

namespace quenlora {

class Aplicacion {
  public:
    using Hecho = std::expected<void, std::string>;

    virtual ~Aplicacion() = default;

    // Managed state.
    virtual EstadosGestionados& estados() = 0;
    template <class T> std::shared_ptr<T> estado() { return estados().obtener<T>(); }

    // Windows and web views by label; null when there is none.
    virtual std::shared_ptr<Ventana> ventana(std::string_view etiqueta) = 0;
    virtual std::shared_ptr<VistaWeb> vista(std::string_view etiqueta) = 0;
    virtual std::vector<std::shared_ptr<VistaWeb>> vistas() = 0;
    // A window with its own web view showing a page of the embedded interface.
    virtual std::expected<std::shared_ptr<Ventana>, std::string>
    crear_ventana(DescripcionVentana descripcion) = 0;
    // A web view inside an existing window.
    virtual std::expected<std::shared_ptr<VistaWeb>, std::string>
    crear_vista(Ventana& madre, DescripcionVista descripcion) = 0;

    // Events to pages: to every web view (and the application's own listeners), or to the
    // web view with one label.
    virtual Hecho emitir(std::string_view evento, const Json& carga) = 0;
    virtual Hecho emitir_a(std::string_view etiqueta, std::string_view evento,
                           const Json& carga) = 0;
    // The application's own events, which no page sees (a link handed over by a later start
    // arrives as "deep-link://new-url"). Listeners run on the announcing thread.
    virtual void escuchar(std::string evento, std::function<void(const Json&)> oyente) = 0;
    virtual void anunciar(std::string_view evento, const Json& carga) = 0;

    // The main thread runs the window event loop and every window, tray and web-view
    // callback. `en_hilo_principal` queues work for it.
    virtual void en_hilo_principal(std::move_only_function<void()> trabajo) = 0;
    virtual bool es_hilo_principal() const = 0;
    virtual TiempoDeEjecucion& tiempo_de_ejecucion() = 0;

    // Ends the event loop; the process then exits with `codigo`. When the loop cannot be
    // reached the implementation ends the process at once with that code.
    virtual void salir(int codigo) = 0;
    // Starts the program anew (after an installed update).
    virtual void reiniciar() = 0;

    virtual const Carpetas& carpetas() const = 0;
    // Wall-clock time (log lines).
    virtual const Reloj& reloj() const = 0;
    // The application's icon, when it has one.
    virtual std::optional<Icono> icono_predeterminado() const = 0;

    virtual Bandeja& bandeja() = 0;
    virtual Portapapeles& portapapeles() = 0;
    virtual Credenciales& credenciales() = 0;
    virtual Verificacion& verificacion() = 0;
    virtual Notificaciones& notificaciones() = 0;
    virtual Abridor& abridor() = 0;
    virtual ColasDeImpresion& colas_de_impresion() = 0;
    virtual PuertosSerie& puertos_serie() = 0;
    virtual Sistema& sistema() = 0;

    // The HTTP client through which the program reaches the web panel: the process's shared
    // client, unless the application hands out another one (tests trust their own authority).
    virtual std::expected<ClienteHttp, std::string> cliente_http() {
        return cliente_http_compartido();
    }
};

// Runs `trabajo` on the main thread and waits for its result; runs it in place when called
// on the main thread.
template <class F>
auto en_hilo_principal_y_esperar(Aplicacion& app, F trabajo) -> std::invoke_result_t<F> {
    if (app.es_hilo_principal()) return trabajo();
    std::packaged_task<std::invoke_result_t<F>()> tarea(std::move(trabajo));
    auto futuro = tarea.get_future();
    // The task travels with the work: if the loop drops it unrun, `get` reports a broken
    // promise instead of waiting forever.
    app.en_hilo_principal([t = std::move(tarea)]() mutable { t(); });
    return futuro.get();
}

} // namespace quenlora
