#pragma once
// A web view: a page inside a window. Like windows, every operation may be called from any
// thread and is carried out on the main thread; each can fail with a text.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/reloj.hpp"
#include "plataforma/documento.hpp"
#include "plataforma/ventana.hpp"

namespace quenlora {

struct Cookie {
    std::string nombre;
    std::string valor;
};

enum class FaseDeCarga : std::uint8_t { empezada, terminada };

struct EventoCarga {
    FaseDeCarga fase = FaseDeCarga::terminada;
    std::string direccion;
};

// A download that a page starts. When it is asked for, the handler may choose `destino` and
// answers whether it may go on; when it ends, the handler is told whether it succeeded.
struct EventoDescarga {
    enum class Fase : std::uint8_t { pedida, terminada } fase = Fase::pedida;
    std::string direccion;
    std::optional<std::filesystem::path> destino;
    bool exito = false;
};

// A navigation, or a request for a new window, of a page.
struct Navegacion {
    std::string direccion;
    // The person started it (a click, a key), not a page's script on its own. For a navigation,
    // only one known to be the top document's counts: a frame's click gives a frame nothing the
    // top document's person may do.
    bool por_la_persona = false;
    // Which of the person's inputs into the view it follows (the display's time stamp of the
    // last press of a button or key, or touch), so that one click is told from the next even
    // when a page turns it into many navigations; 0 when the view has had none.
    std::uint32_t gesto = 0;
};

// Why a view could not show its page.
enum class FalloDeVista : std::uint8_t {
    proceso_terminado,     // the page's web process ended (it crashed or was killed)
    certificado_no_valido, // the main frame's certificate was refused
    sin_conexion,          // the main frame's address could not be reached (host down, refused)
};

struct DescripcionVista {
    std::string etiqueta;
    std::string direccion;
    std::optional<std::string> agente_de_usuario;
    std::optional<Color> fondo;
    // Run in the main frame of every document before its own scripts, in this order.
    std::vector<std::string> scripts_de_inicio;
    // Physical pixels inside the window's client area.
    std::int32_t x = 0, y = 0;
    std::uint32_t ancho = 0, alto = 0;
    // Whether the main frame may go to an address: its first load, links, scripts, forms and
    // server redirects alike; never asked for a sub-frame. Links and forms the main frame's
    // document follows are asked before anything is requested; a navigation that a platform
    // can only tell as the main frame's once its answer comes (a script's own on WebKitGTK)
    // has been requested by then, and its answer, or its failure, is dropped when refused.
    std::function<bool(const Navegacion&)> al_navegar;
    // Addresses the view must never request: a navigation to one is asked of `al_navegar`
    // before anything goes out, whatever starts it. Where the platform cannot yet tell which
    // frame navigates, a frame's navigation to one is asked as the main frame's.
    std::function<bool(const std::string& direccion)> decidir_antes_de_pedir;
    // When set, the view never loads anything from another origin: a top-level navigation
    // elsewhere (a dropped file, a script) is refused, and so is a frame of another origin.
    std::optional<std::string> origen_fijo;
    // The page asks for a new window; none is ever opened.
    std::function<void(const Navegacion&)> al_pedir_ventana;
    // Loads of the main frame that show a document: a navigation refused or cancelled before
    // its document came reports nothing.
    std::function<void(const EventoCarga&)> al_cargar;
    std::function<bool(EventoDescarga&)> al_descargar;
    // The view could not show its page; called on the main thread. The platform shows no page
    // of its own for it (the view stays blank) and reloads nothing by itself.
    std::function<void(FalloDeVista)> al_fallar;
};

// How many times a view is loaded again after its web process ended within the window below:
// a page that keeps killing its process is not reloaded in a loop, and then says so instead.
inline constexpr std::size_t recargas_tras_caida = 3;
inline constexpr auto ventana_de_caidas = std::chrono::minutes(2);

// When one view's web process ended lately, oldest first. Not locked: its owner guards it.
class CaidasRecientes {
  public:
    // Records an end at `ahora` (on the runtime's clock); true while at most
    // `recargas_tras_caida` ends, this one included, fall within `ventana_de_caidas`.
    bool anotar(RelojMonotono::Instante ahora);

  private:
    std::vector<RelojMonotono::Instante> caidas_;
};

class VistaWeb {
  public:
    using Hecho = std::expected<void, std::string>;

    virtual ~VistaWeb() = default;
    virtual std::string etiqueta() const = 0;
    // The label of the window that holds it; empty once that window is gone. Never waits.
    virtual std::string etiqueta_de_ventana() const = 0;
    // The window that holds it.
    virtual std::expected<std::shared_ptr<Ventana>, std::string> ventana() = 0;
    // The address of the document it shows (the committed one, not one still loading).
    virtual std::expected<std::string, std::string> direccion() = 0;
    // The document it shows as the command bridge knows it. Never waits.
    virtual DocumentoDeLaVista& documento() = 0;

    virtual Hecho navegar(const std::string& direccion) = 0;
    virtual Hecho recargar() = 0;
    virtual Hecho atras() = 0;
    virtual Hecho ejecutar_script(const std::string& codigo) = 0;
    virtual Hecho mostrar() = 0;
    virtual Hecho ocultar() = 0;
    virtual Hecho enfocar() = 0;
    virtual Hecho cerrar() = 0;
    virtual Hecho fijar_posicion(std::int32_t x, std::int32_t y) = 0;
    virtual Hecho fijar_tamano(std::uint32_t ancho, std::uint32_t alto) = 0;
    virtual Hecho fijar_zoom(double factor) = 0;

    // The next two wait for the browser engine, which answers on the main thread: call them
    // from a task or a thread of their own. On the main thread they answer
    // `texto_espera_en_hilo_principal` (a debug build of the window fails an assertion).

    // The cookies it would send to an address.
    virtual std::expected<std::vector<Cookie>, std::string>
    cookies(const std::string& direccion) = 0;
    // Clears cookies, storage, caches and history of the browsing profile that every web view
    // of the program shares.
    virtual Hecho borrar_datos_de_navegacion() = 0;
};

// The shell's page object of the embedded interface's pages, and the internal object through
// which the shell's start script hands its command-call function to the start scripts that
// come after it (which take it away before any page script runs).
inline constexpr std::string_view global_de_la_pagina = "__QUENLORA__";
inline constexpr std::string_view global_interno_del_puente = "__QUENLORA_INTERNO__";

inline constexpr std::string_view texto_espera_en_hilo_principal =
    "no se puede esperar al navegador desde el hilo principal";

} // namespace quenlora
