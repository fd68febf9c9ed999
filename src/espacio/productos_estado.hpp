#pragma once
// What the program knows about the product web views and the person's products, and the
// registry's rules: request numbers, eviction of the oldest views, the hidden mark, allowed
// hosts, views being created and pages that reported ready. The registry only records; the
// callers create, show, hide and close the views.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/protegido.hpp"
#include "base/reloj.hpp"
#include "plataforma/vista_web.hpp"

namespace quenlora {

// A product view's rectangle in physical pixels of the main window's client area.
struct Zona {
    double x = 0, y = 0, ancho = 0, alto = 0;
    bool operator==(const Zona&) const = default;
};

struct Producto {
    std::string clave;
    std::string nombre;
    std::string url;
    std::optional<std::string> icono;
    std::optional<std::string> servicio;
    bool operator==(const Producto&) const = default;
};

// The views' state. Product keys, never web-view labels.
struct EstadoDeVistas {
    std::optional<Zona> zona;
    std::vector<std::string> abiertos; // oldest first; the last one shown most recently
    std::optional<std::string> activo;
    std::set<std::string> hosts; // where product views may navigate and download from
    std::set<std::string> creando;
    std::set<std::string> cargados;
    // Views whose page could not show (its process ended, its certificate was refused): not
    // shown as ready until their next load starts.
    std::set<std::string> fallidos;
    // Failed views to enter afresh, with a new ticket, at their next opening: their entry or
    // their page could not be reached, and their own ticket may be spent.
    std::set<std::string> por_reabrir;
    // When each product's web process ended lately.
    std::map<std::string, CaidasRecientes> caidas;
    // The interface's document that sent the newest request accepted (its view's count of
    // committed documents), and that request's number within it: each document of the
    // interface numbers its requests from 1. Together they never decrease.
    std::uint64_t documento = 0;
    std::uint64_t secuencia = 0;
    bool oculto = false;
};

class GuardiaCreacion;

// Managed state, registered second at start-up, empty. Three parts, each behind its own lock;
// every operation below takes one lock for its few instructions and none holds two at once,
// so a caller's sequence of operations is not atomic as a whole.
struct Productos {
    Protegido<EstadoDeVistas> vistas;
    // Held by tasks, never across a request; replaced whole after each fetch.
    Protegido<std::vector<Producto>> lista;
    // 0 means never set, read as 1.0.
    Protegido<double> zoom{0.0};

    void fijar_zona(const Zona& zona);
    std::optional<Zona> zona_guardada();

    // Stored as given: callers clamp it.
    void fijar_zoom_productos(double factor);
    // The stored factor when above 0, else 1.0 (never set, negative or NaN).
    double zoom_productos();

    // Answers the previous active key only when there was one and it differs.
    std::optional<std::string> fijar_activo(const std::string& clave);
    std::optional<std::string> producto_activo();

    // Moves the key to the end of the open list (adding it when absent).
    void pasar_al_final(const std::string& clave);
    // Takes `clave` out of the open list and keeps at most `limite` others, dropping the
    // oldest; answers the dropped keys, oldest first, which also leave the loaded set and stop
    // being active. The caller closes their views and appends `clave` once its view exists.
    std::vector<std::string> desalojar_productos(const std::string& clave, std::size_t limite);

    void fijar_hosts_permitidos(std::set<std::string> hosts);
    std::set<std::string> hosts_permitidos();

    // The one check-and-set against creating a product's view twice: none while another
    // guard for the key exists.
    std::optional<GuardiaCreacion> empezar_creacion(const std::string& clave);
    void terminar_creacion(const std::string& clave);

    void marcar_cargado(const std::string& clave);
    bool esta_cargado(const std::string& clave);
    // A failed view leaves the loaded set until a new load of it starts; with `reabrir` it is
    // also to be entered afresh at its next opening, unless a new load starts first.
    void marcar_fallido(const std::string& clave, bool reabrir = false);
    void quitar_fallido(const std::string& clave);
    bool esta_fallido(const std::string& clave);
    // Takes the mark to enter afresh: true once, while it stands.
    bool tomar_reapertura(const std::string& clave);
    // Records that the product's web process ended at `ahora`; true while the view may be
    // loaded again (`CaidasRecientes`).
    bool anotar_caida(const std::string& clave, RelojMonotono::Instante ahora);

    // A request is judged within the interface's document that sent it (`documento`): one from
    // an earlier document than the newest accepted is stale, one from a later document is
    // newer whatever its number, and within the same document a lower number is stale. A stale
    // request is refused and nothing changes. Without a number the request is always accepted
    // and the order stays.
    bool fijar_oculto(bool oculto, std::optional<std::uint64_t> secuencia,
                      std::uint64_t documento = 0);
    // The interface's document `documento` is over (its web process ended): the product area
    // is hidden, since the page that comes next starts with no product over it, and every
    // request of that document or an earlier one is stale from now on.
    void dejar_atras_el_documento(std::uint64_t documento);
    bool esta_oculto();

    // After the views were closed: no active, open, loaded or failed product, not hidden. The zone,
    // hosts, views being created, request number, list and zoom stay.
    void reiniciar_productos();
};

// Proof that one opening task owns the creation of one product's view; releasing it (on
// every path, an error or an abandoned task included) ends the creation.
class GuardiaCreacion {
  public:
    GuardiaCreacion(Productos& productos, std::string clave)
        : productos_(&productos), clave_(std::move(clave)) {}
    GuardiaCreacion(GuardiaCreacion&& otra) noexcept
        : productos_(std::exchange(otra.productos_, nullptr)), clave_(std::move(otra.clave_)) {}
    GuardiaCreacion& operator=(GuardiaCreacion&&) = delete;
    GuardiaCreacion(const GuardiaCreacion&) = delete;
    GuardiaCreacion& operator=(const GuardiaCreacion&) = delete;
    ~GuardiaCreacion() {
        if (productos_) productos_->terminar_creacion(clave_);
    }

    const std::string& clave() const { return clave_; }

  private:
    Productos* productos_;
    std::string clave_;
};

} // namespace quenlora
