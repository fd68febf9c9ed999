#pragma once
// Re-entering a product whose web session ended, and the notice that the sign-in screen shows
// when that cannot be done.
//
// A re-entry asks the panel for a fresh entry address that lands on the page the view was
// showing; the page's fragment is kept and put back once the page has loaded again, since an
// entry address carries no fragment through the panel. When the re-entry is refused, or no
// access token can be had for it, the session ends, and a notice, a pending link back to the
// same page and the fragment wait for the next sign-in.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "acceso/reentrada_estado.hpp"
#include "base/json.hpp"
#include "base/url.hpp"
#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

// The two reasons of a notice.
inline constexpr std::string_view motivo_caducada = "caducada";   // no access token for it
inline constexpr std::string_view motivo_reentrada = "reentrada"; // too many re-entries

// A kept fragment is put back for this long after it was kept (the limit included).
inline constexpr auto vida_del_hash = std::chrono::seconds(600);

// What re-entry needs of the person's products, which the product workspace keeps.
struct FuenteDeProductos {
    struct Producto {
        std::string nombre;
        std::string url;
    };
    // One of the person's products by its key; none when it is not among them.
    std::function<std::optional<Producto>(const std::string& clave)> buscar;
    // A fresh entry address for that product that lands on `destino`. A ticket the panel did
    // not give (no answer, another status, a bad body) is an error here: the product's own
    // address would only send the view back to the panel's "/entrar".
    std::function<std::expected<std::string, ErrorApp>(const std::string& clave,
                                                       const std::string& destino)>
        url_de_entrada;
    // The product could not be entered again for want of the panel (or of a usable token, as
    // with a wrong clock), or the panel refused its ticket: its view gives way to the
    // interface's cover, which says why and offers to try again.
    std::function<void(const std::string& clave, const ErrorApp& por_que)> sin_entrada;
};

// The body of the re-entry task of the product view of `clave`; `admitida` says whether the
// limit of re-entries per view let this one through. Waits for the panel: run it as a task.
// Only an "unauthorized" entry turns into a notice; an entry the panel did not answer goes to
// `sin_entrada`, and the session stays.
void reentrar_en_producto(Aplicacion& app, const FuenteDeProductos& productos,
                          const std::string& clave, bool admitida);

// Ends the session and leaves for the next sign-in: the notice, a pending link that reopens
// the product at the page `direccion` showed, and that page's fragment. Then every page hears
// "sesion-caducada". Waits for the sign-out: run it as a task.
void avisar_sesion_caducada(Aplicacion& app, const FuenteDeProductos& productos,
                            const std::string& clave, std::string_view motivo,
                            const std::optional<url::Url>& direccion);

// Keeps the fragment of `direccion` for the product `clave`, replacing an older one; nothing
// without a fragment, or with one over 500 bytes (with its "#") or holding a control character.
void guardar_hash_pendiente(HashPendiente& pendientes, const std::string& clave,
                            const std::optional<url::Url>& direccion,
                            RelojMonotono::Instante ahora);

// The path, and "?" with the query when there is one (an empty one too).
std::string ruta_con_consulta(const url::Url& direccion);

// The page to reopen a product at: none for no address, for the root page, and for a path
// that is not safe inside the product.
std::optional<std::string> ruta_con_consulta_segura(const std::optional<url::Url>& direccion);

// Where an entry brings the view back to: the page it showed when that page is https on the
// product's own origin without credentials in its address, else the product's address.
std::string url_de_vuelta(const std::optional<url::Url>& actual, const std::string& url_producto);

// What a finished page load does with the kept fragment of its product.
struct Restauracion {
    enum class Accion : std::uint8_t {
        ejecutar,  // run `script` in the page; the entry goes
        quitar,    // the entry goes: too old, or the page already shows it
        conservar, // another page: wait for a later load
    };
    Accion accion = Accion::conservar;
    std::string script;
    bool operator==(const Restauracion&) const = default;
};
Restauracion restaurar_hash(const HashGuardado& guardado, const url::Url& pagina,
                            RelojMonotono::Instante ahora);

// The fragment part of a finished page load in the view of `clave`: consults and updates the
// kept entry, then runs the restoring script, if any, after letting go of the lock. A failure
// to run it is ignored.
void restaurar_hash_al_cargar(Aplicacion& app, const std::string& clave, VistaWeb& vista,
                              const url::Url& pagina);

// {"motivo": …, "nombre": …}, keys in this order.
Json serializar_aviso(const Aviso& aviso);

// The command: takes the notice, leaving none; null when there is none.
Json aviso_de_sesion(AvisoDeSesion& avisos);

} // namespace quenlora
