/*
 * Handles a product view whose panel session has lapsed. When the session is still admitted, it
 * re-enters the product through a new entry address and returns to the same page; otherwise it
 * records what to reopen and tells the interface. Before leaving a page, its fragment is saved per
 * product key with the time it was taken. On each later load, `restaurar_hash_al_cargar` sets the
 * fragment back by script, provided the same origin, path and query return within the hash's
 * lifetime. The pending link, saved hashes and notice are managed states read through
 * `app.estado`, and each step is skipped when its state is absent.
 */
#include "acceso/reentrada.hpp"

#include <utility>

#include "acceso/enlaces.hpp"
#include "acceso/sesion.hpp"
#include "base/utf8.hpp"
#include "contexto/configuracion.hpp"

namespace quenlora {
namespace {

// The limit counts the leading "#"; a longer fragment is not saved.
constexpr std::size_t largo_maximo_hash = 500;

RelojMonotono::Instante ahora_de(Aplicacion& app) {
    return app.tiempo_de_ejecucion().reloj().ahora();
}

std::string etiqueta_de_producto(std::string_view clave) {
    return std::string(configuracion::prefijo_etiqueta_producto) + std::string(clave);
}

// Invalid UTF-8 counts as containing a control character, so such text is refused.
bool tiene_control(std::string_view texto) {
    if (!utf8::es_valido(texto)) return true;
    for (char32_t c : utf8::Escalares(texto))
        if (utf8::es_control(c)) return true;
    return false;
}

// The address the view shows, when it can be had and read.
std::optional<url::Url> direccion_de(VistaWeb& vista) {
    auto texto = vista.direccion();
    if (!texto) return std::nullopt;
    auto direccion = url::analizar(*texto);
    if (!direccion) return std::nullopt;
    return std::move(*direccion);
}

} // namespace

void reentrar_en_producto(Aplicacion& app, const FuenteDeProductos& productos,
                          const std::string& clave, bool admitida) {
    // Without admission there is no current address, so neither a path for the pending link nor a
    // hash is saved.
    if (!admitida) {
        avisar_sesion_caducada(app, productos, clave, motivo_reentrada, std::nullopt);
        return;
    }
    const auto producto = productos.buscar(clave);
    if (!producto) return;
    auto vista = app.vista(etiqueta_de_producto(clave));
    if (!vista) return;

    const auto actual = direccion_de(*vista);
    // The hash is saved before navigating away, so it is in place when the product page loads
    // again after the entry round trip.
    if (auto hashes = app.estado<HashPendiente>())
        guardar_hash_pendiente(*hashes, clave, actual, ahora_de(app));
    const auto entrada = productos.url_de_entrada(clave, url_de_vuelta(actual, producto->url));
    if (entrada) {
        (void)vista->navegar(*entrada);
        return;
    }
    // Only the panel's refusal ends the session. The lock leaves the view as it is; an entry
    // the panel did not answer keeps the session and lets the person try again.
    switch (entrada.error().tipo) {
    case TipoError::unauthorized:
        avisar_sesion_caducada(app, productos, clave, motivo_caducada, actual);
        break;
    case TipoError::bloqueada:
        break;
    default:
        if (productos.sin_entrada) productos.sin_entrada(clave, entrada.error());
        break;
    }
}

void avisar_sesion_caducada(Aplicacion& app, const FuenteDeProductos& productos,
                            const std::string& clave, std::string_view motivo,
                            const std::optional<url::Url>& direccion) {
    const auto producto = productos.buscar(clave);
    // An unknown key still gives a notice, with an empty name.
    std::string nombre = producto ? producto->nombre : std::string();

    if (auto pendiente = app.estado<Pendiente>())
        guardar_enlace_pendiente(*pendiente,
                                 EnlaceAbrir{clave, ruta_con_consulta_segura(direccion)});
    if (auto hashes = app.estado<HashPendiente>())
        guardar_hash_pendiente(*hashes, clave, direccion, ahora_de(app));
    if (auto avisos = app.estado<AvisoDeSesion>())
        avisos->aviso.con([&](auto& aviso) {
            aviso = Aviso{std::string(motivo), std::move(nombre)};
        });

    // The link, hash and notice are all stored before the session is forgotten and the event is
    // emitted.
    olvidar_sesion(app);
    (void)app.emitir("sesion-caducada", Json(nullptr));
}

void guardar_hash_pendiente(HashPendiente& pendientes, const std::string& clave,
                            const std::optional<url::Url>& direccion,
                            RelojMonotono::Instante ahora) {
    if (!direccion) return;
    const auto& fragmento = direccion->fragmento_crudo();
    // A missing or empty fragment leaves any earlier entry for this key untouched.
    if (!fragmento || fragmento->empty()) return;
    std::string hash = "#" + *fragmento;
    if (hash.size() > largo_maximo_hash || tiene_control(hash)) return;

    HashGuardado guardado{direccion->origen(), ruta_con_consulta(*direccion), std::move(hash),
                          ahora};
    // Each key keeps one entry, and a newer save replaces the older one.
    pendientes.entradas.con(
        [&](auto& entradas) { entradas.insert_or_assign(clave, std::move(guardado)); });
}

std::string ruta_con_consulta(const url::Url& direccion) {
    std::string texto = direccion.ruta();
    // A query that is present but empty still adds "?": path "/a" gives "/a?", and with query
    // "x=1" it gives "/a?x=1".
    if (const auto& consulta = direccion.consulta_cruda()) texto += "?" + *consulta;
    return texto;
}

std::optional<std::string> ruta_con_consulta_segura(const std::optional<url::Url>& direccion) {
    if (!direccion) return std::nullopt;
    std::string ruta = ruta_con_consulta(*direccion);
    // A notice given on the root page reopens the product at its start page.
    if (ruta == "/" || !validar_ruta_relativa(ruta)) return std::nullopt;
    return ruta;
}

std::string url_de_vuelta(const std::optional<url::Url>& actual, const std::string& url_producto) {
    const auto producto = url::analizar(url_producto);
    // An unparseable product address is returned unchanged.
    if (!producto) return url_producto;
    // Only a page of the product itself: the panel's pages or another site would take the
    // entry elsewhere, and credentials in an address must not travel on to the panel.
    if (actual && actual->esquema() == "https" && actual->origen() == producto->origen() &&
        actual->usuario().empty() && actual->contrasena().empty())
        return actual->href();
    return url_producto;
}

Restauracion restaurar_hash(const HashGuardado& guardado, const url::Url& pagina,
                            RelojMonotono::Instante ahora) {
    using A = Restauracion::Accion;
    // An entry that has outlived `vida_del_hash` is dropped, whatever the page.
    if (ahora - guardado.cuando > vida_del_hash) return {A::quitar, {}};
    if (pagina.origen() != guardado.origen || ruta_con_consulta(pagina) != guardado.ruta)
        return {A::conservar, {}};
    if (const auto& fragmento = pagina.fragmento_crudo();
        fragmento && "#" + *fragmento == guardado.hash)
        return {A::quitar, {}};
    // The hash is written as a JSON string literal, so quotes or backslashes in it stay inside the
    // string.
    return {A::ejecutar, "location.hash = " + json::compacto(Json(guardado.hash)) + ";"};
}

void restaurar_hash_al_cargar(Aplicacion& app, const std::string& clave, VistaWeb& vista,
                              const url::Url& pagina) {
    auto hashes = app.estado<HashPendiente>();
    if (!hashes) return;
    const auto ahora = ahora_de(app);
    auto script = hashes->entradas.con([&](auto& entradas) -> std::optional<std::string> {
        auto it = entradas.find(clave);
        if (it == entradas.end()) return std::nullopt;
        auto restauracion = restaurar_hash(it->second, pagina, ahora);
        if (restauracion.accion == Restauracion::Accion::conservar) return std::nullopt;
        // Both `quitar` and `ejecutar` remove the entry under the lock, so one save yields at most
        // one script.
        entradas.erase(it);
        if (restauracion.accion == Restauracion::Accion::quitar) return std::nullopt;
        return std::move(restauracion.script);
    });
    // Outside the lock: the page may call back into the program while the script runs.
    if (script) (void)vista.ejecutar_script(*script);
}

Json serializar_aviso(const Aviso& aviso) {
    Json j = Json::object();
    j["motivo"] = aviso.motivo;
    j["nombre"] = aviso.nombre;
    return j;
}

Json aviso_de_sesion(AvisoDeSesion& avisos) {
    // The notice is taken and the stored one is left empty, so a second call gives null.
    auto aviso = avisos.aviso.con([](auto& actual) { return std::exchange(actual, {}); });
    return aviso ? serializar_aviso(*aviso) : Json(nullptr);
}

} // namespace quenlora
