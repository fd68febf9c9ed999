#pragma once
// Where a product view may go. Every main-frame navigation of a product view and every request
// of its page for a new window is decided here: the panel's page that confirms a finished
// account deletion, the panel's "/entrar" page (the product's web session ended), and then the
// address's class.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/protegido.hpp"
#include "base/reloj.hpp"
#include "base/url.hpp"
#include "espacio/productos_estado.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

enum class ClaseDeUrl : std::uint8_t {
    Dentro,    // https on an allowed host or on the maker's domain: loads in the view
    Enlace,    // a link of the program's own scheme that the link reader accepts
    Fuera,     // tel, mailto, or https on any other host: belongs to another program
    Rechazada, // anything else: goes nowhere
};

// A product view is re-entered at most this many times in this window.
inline constexpr std::size_t reentradas_por_ventana = 2;
inline constexpr auto ventana_de_reentradas = std::chrono::seconds(60);

// The renewals of the session that the entries of one product made (its openings and its
// re-entries): their times, oldest first, and the time of the latest one whose ticket still
// could not be had.
struct RenovacionesDeProducto {
    std::deque<RelojMonotono::Instante> tiempos;
    std::optional<RelojMonotono::Instante> en_balde;
};

// Managed state: the times of the re-entries admitted per product key, oldest first, and the
// renewals that the product's entries made, which share the re-entries' bound. An entry, once
// made, stays for the run. They are counted on the runtime's clock, or, for the re-entries, on
// `reloj` once one is set (a test that must not depend on how fast the machine is).
struct ReentradasRecientes {
    Protegido<std::map<std::string, std::deque<RelojMonotono::Instante>>> tiempos;
    Protegido<std::map<std::string, RenovacionesDeProducto>> renovaciones;
    std::atomic<const RelojMonotono*> reloj{nullptr};
};

// A product view hands addresses to other programs only when the person asked, at most this
// many for one input of the person and at most this many in this window, so that a page cannot
// launch programs on its own, in a burst, or many from one click.
inline constexpr std::size_t aperturas_por_ventana = 3;
inline constexpr auto ventana_de_aperturas = std::chrono::seconds(1);

// What one product view handed to the opener: the times, oldest first, and how many came from
// its latest input of the person.
struct AperturasDeUnaVista {
    std::deque<RelojMonotono::Instante> tiempos;
    std::uint32_t gesto = 0;
    std::size_t del_gesto = 0;
};

// Managed state: the openings of each product view. They are counted on the runtime's clock,
// or on `reloj` once one is set (a test that must not depend on how fast the machine is).
struct AperturasRecientes {
    Protegido<std::map<std::string, AperturasDeUnaVista>> por_vista;
    std::atomic<const RelojMonotono*> reloj{nullptr};
};

// What the policy hands to sign-in and deep-link handling, which live elsewhere.
struct GanchosDeNavegacion {
    // Whether the link reader accepts an address of the program's own scheme.
    std::function<bool(const url::Url&)> es_enlace;
    // Takes an accepted link, as a deep link arriving from outside would be.
    std::function<void(Aplicacion&, const url::Url&)> atender_enlace;
    // Starts the re-entry of the product view `clave`, told whether the limiter admitted it.
    std::function<void(Aplicacion&, const std::string& clave, bool admitida)> reentrar;
    // Whether a route asked for inside a product is a safe in-app path.
    std::function<bool(std::string_view ruta)> ruta_valida;
    // A page load of the product view `clave`.
    std::function<void(Aplicacion&, const std::string& clave, const EventoCarga&)> al_cargar;
};

// The hooks the running program uses.
GanchosDeNavegacion ganchos_de_navegacion();

// Hosts and schemes in the parser's lower-case form; every comparison exact.
ClaseDeUrl clasificar_url(const url::Url& direccion, const std::set<std::string>& hosts,
                          const std::function<bool(const url::Url&)>& es_enlace);

// True as soon as one form pair of the query is "pedida" = "1" exactly.
bool comprobar_baja_pedida(const url::Url& direccion);

// Whether `direccion` is the panel's "/entrar" page or a page below it, where a product sends
// its view when the person's web session with it ended: the policy re-enters the product there,
// and the view must never request it.
bool es_pagina_de_reentrada(Aplicacion& app, std::string_view direccion);

// Drops the times 60 whole seconds old or older; with fewer than two left records `ahora` and
// admits. A refused attempt records nothing.
bool admitir_reentrada(ReentradasRecientes& reentradas, const std::string& clave,
                       RelojMonotono::Instante ahora);

// Takes back the latest re-entry admitted for `clave`: one the panel did not answer, which
// must not count as a bounce.
void devolver_reentrada(ReentradasRecientes& reentradas, const std::string& clave);

// Whether an entry of `clave` may renew the session now, and if so records it at `ahora`. The
// person's own entries always may. One that runs by itself (a cover's retry, a re-entry) may
// while fewer than `reentradas_por_ventana` renewals of the product are younger than
// `ventana_de_reentradas` and none of that age left the ticket missing: each spends a refresh
// token, and one that did not mend the ticket will not be mended by the next.
bool admitir_renovacion(ReentradasRecientes& reentradas, const std::string& clave,
                        RelojMonotono::Instante ahora, bool por_si_sola);

// The renewal that an entry of `clave` made at about `ahora` did not bring its ticket.
void anotar_renovacion_en_balde(ReentradasRecientes& reentradas, const std::string& clave,
                                RelojMonotono::Instante ahora);

// Drops the times a second old or older; with fewer than three left, and fewer than three
// admitted for the input `gesto`, records `ahora` and admits. A refused attempt records nothing.
bool admitir_apertura(AperturasRecientes& aperturas, const std::string& clave, std::uint32_t gesto,
                      RelojMonotono::Instante ahora);

// What of an outside address goes to the opener: a "mailto" address keeps its recipients and
// only the "to", "cc", "subject" and "body" fields (never "attach", "bcc" or others a page could
// slip in); any other address goes as it is.
std::string direccion_para_el_abridor(const url::Url& direccion);

// The limits the policy keeps across decisions.
struct LimitesDeNavegacion {
    ReentradasRecientes& reentradas;
    AperturasRecientes& aperturas;
};

// True lets the view load the address `direccion` (`navegacion`'s, read). Without `destino` it
// decides a navigation of the view `clave`; with it, a new-window request, whose allowed address
// then loads in the view "producto-" + `destino` instead. An outside address goes to the opener
// only when the person started the navigation. Runs on the main thread; the work it starts runs
// as tasks.
bool decidir_navegacion_producto(Aplicacion& app, Productos& productos, LimitesDeNavegacion limites,
                                 const GanchosDeNavegacion& ganchos, const url::Url& direccion,
                                 const std::optional<std::string>& destino,
                                 const std::string& clave, const Navegacion& navegacion);

} // namespace quenlora
