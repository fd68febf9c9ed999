#include "espacio/correo.hpp"

#include <array>
#include <variant>

#include "acceso/sesion_estado.hpp"
#include "base/ascii.hpp"
#include "base/json_registro.hpp"
#include "base/url.hpp"
#include "contexto/configuracion.hpp"
#include "espacio/productos_estado.hpp"
#include "nucleo/bandeja.hpp"

namespace quenlora {
namespace {

using Par = std::pair<std::string, std::string>;

constexpr std::string_view nombre_cookie = "correo_sesion";
constexpr std::uint64_t limite_cuerpo = 1024;
constexpr std::uint64_t total_maximo = 9007199254740991; // 2^53 - 1

struct Cuenta {
    std::uint64_t total;
};
struct Rechazada {};
struct Desaparecida {};
struct Fallida {};
using Desenlace = std::variant<Cuenta, Rechazada, Desaparecida, Fallida>;

std::optional<std::uint64_t> ahora_en_ms(Aplicacion& app) {
    auto desde_epoca = app.reloj().ahora().time_since_epoch();
    if (desde_epoca.count() < 0) return std::nullopt;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(desde_epoca).count());
}

bool tiene_correo(const std::vector<Producto>& lista) {
    for (const auto& p : lista)
        if (p.clave == "correo" || p.servicio == std::optional<std::string>("correo")) return true;
    return false;
}

// Only tab among the control bytes may travel in a header value.
bool valor_de_cabecera_valido(std::string_view valor) {
    for (unsigned char c : valor)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    return true;
}

Desenlace consultar(const ClienteHttp& cliente, const std::string& url, const std::string& valor) {
    std::string cookie = std::string(nombre_cookie) + "=" + valor;
    if (!valor_de_cabecera_valido(cookie)) return Rechazada{};
    PeticionHttp peticion;
    peticion.url = url;
    peticion.cabeceras = {{"Cookie", std::move(cookie)}, {"Cache-Control", "no-cache"}};
    auto respuesta = cliente.enviar(peticion);
    if (!respuesta) return Fallida{};
    switch (respuesta->estado()) {
    case 200:
        break;
    case 401:
        return Rechazada{};
    case 404:
        return Desaparecida{};
    default:
        return Fallida{};
    }
    auto cuerpo = leer_cuerpo_limitado(std::move(*respuesta), limite_cuerpo);
    if (!cuerpo) return Fallida{};
    auto total = leer_total_no_leidos(*cuerpo);
    if (!total) return Fallida{};
    return Cuenta{*total};
}

// Waits for a wake-up alone; false when the runtime closes first.
bool esperar_aviso(Monitor& monitor, TiempoDeEjecucion& tiempo) {
    for (;;) {
        switch (monitor.aviso.esperar_durante(tiempo, std::chrono::hours(24))) {
        case Despertar::senal:
            return true;
        case Despertar::cierre:
            return false;
        case Despertar::plazo:
            break;
        }
    }
}

} // namespace

DestinoCorreo destino_del_correo() {
    DestinoCorreo d;
    d.url = "https://" + std::string(configuracion::compilacion::host_correo) + "/api/no-leidos";
    d.opciones.espera_total = std::chrono::seconds(15);
    d.opciones.redirecciones = std::nullopt;
    return d;
}

std::optional<std::uint64_t> leer_total_no_leidos(std::string_view cuerpo) {
    auto valor = json::leer(cuerpo);
    if (!valor) return std::nullopt;
    struct Total {
        std::uint64_t total = 0;
    };
    static constexpr std::array campos{json::Campo{"total"}};
    static constexpr auto miembros = std::make_tuple(&Total::total);
    auto leido =
        json::leer_segun_esquema<Total>(*valor, "Total", campos, miembros, json::NombrarCampo::no);
    if (!leido || leido->total > total_maximo) return std::nullopt;
    return leido->total;
}

bool validar_cookie_correo(std::string_view valor, std::string_view correo,
                           std::uint64_t ahora_ms) {
    auto pares = url::analizar_formulario("cookie=" + std::string(valor));
    if (pares.empty()) return false;
    const std::string& texto = pares.front().valor;
    const auto punto = texto.rfind('.');
    if (punto == std::string::npos) return false;
    auto valor_json = json::leer(std::string_view(texto).substr(0, punto));
    if (!valor_json) return false;
    struct CookieSesion {
        std::string correo;
        std::uint64_t vence = 0;
    };
    static constexpr std::array campos{json::Campo{"correo"}, json::Campo{"vence"}};
    static constexpr auto miembros = std::make_tuple(&CookieSesion::correo, &CookieSesion::vence);
    auto leida = json::leer_segun_esquema<CookieSesion>(*valor_json, "CookieSesion", campos,
                                                        miembros, json::NombrarCampo::no);
    return leida && leida->correo.size() == correo.size() &&
           ascii::iguales_sin_mayusculas(leida->correo, correo) && leida->vence > ahora_ms;
}

std::optional<Par> leer_cookie_correo(Aplicacion& app, const std::string& url) {
    auto sesion = app.estado<Sesion>();
    if (!sesion) return std::nullopt;
    auto correo =
        sesion->acceso.con([](const std::optional<Acceso>& a) -> std::optional<std::string> {
            if (!a) return std::nullopt;
            return a->persona.email;
        });
    if (!correo) return std::nullopt;
    auto productos = app.estado<Productos>();
    if (!productos || !productos->lista.con(tiene_correo)) return std::nullopt;
    auto ahora_ms = ahora_en_ms(app);
    if (!ahora_ms) return std::nullopt;
    auto vista = app.vista(configuracion::etiqueta_principal);
    if (!vista) return std::nullopt;
    auto cookies = vista->cookies(url);
    if (!cookies) return std::nullopt;
    for (const auto& c : *cookies)
        if (c.nombre == nombre_cookie && validar_cookie_correo(c.valor, *correo, *ahora_ms))
            return Par{*correo, c.valor};
    return std::nullopt;
}

void notificar_no_leidos(Aplicacion& app, std::uint64_t total) {
    auto idiomas = app.sistema().idiomas_preferidos();
    std::optional<std::string_view> idioma;
    if (!idiomas.empty()) idioma = idiomas.front();
    Json tabla = cargar_traducciones(idioma, tablas_integradas());
    std::string titulo = texto_de(tabla, {"producto", "nombre", "correo"});
    const std::string cuerpo = con_valor(
        texto_de(tabla, {"producto", "correo", total == 1 ? "noLeidos_one" : "noLeidos_other"}),
        "{{count}}", std::to_string(total));
    (void)app.notificaciones().mostrar(titulo, cuerpo);
}

void actualizar_no_leidos(Aplicacion& app, Monitor& monitor,
                          const std::optional<std::pair<std::string, std::uint64_t>>& resultado,
                          bool avisar) {
    if (!resultado) {
        guardar_estado_correo(app, monitor, {});
        return;
    }
    if (avisar && app.vista(configuracion::etiqueta_principal)) {
        if (auto ventana = app.ventana(configuracion::etiqueta_principal)) {
            auto visible = ventana->esta_visible();
            if (visible && !*visible) notificar_no_leidos(app, resultado->second);
        }
    }
    guardar_estado_correo(app, monitor, {resultado->first, resultado->second});
}

void vigilar_correo(Aplicacion& app, const DestinoCorreo& destino) {
    auto monitor = app.estado<Monitor>();
    if (!monitor) return;
    auto cliente = ClienteHttp::crear(destino.opciones);
    if (!cliente) return;
    TiempoDeEjecucion& tiempo = app.tiempo_de_ejecucion();

    std::optional<Par> ultimo, rechazado;
    bool conocido = false;
    std::uint64_t ultima_cuenta = 0;
    RelojMonotono::Instante siguiente = tiempo.reloj().ahora();

    for (;;) {
        auto actual = leer_cookie_correo(app, destino.url);
        if (actual != ultimo) {
            ultimo = actual;
            conocido = false;
            actualizar_no_leidos(app, *monitor, std::nullopt, false);
        }
        if (!actual || actual == rechazado) {
            if (!esperar_aviso(*monitor, tiempo)) return;
            continue;
        }
        if (auto ahora = tiempo.reloj().ahora(); ahora < siguiente) {
            if (monitor->aviso.esperar_durante(tiempo, siguiente - ahora) == Despertar::cierre)
                return;
            continue;
        }

        Desenlace resultado = consultar(*cliente, destino.url, actual->second);
        siguiente = tiempo.reloj().ahora() + intervalo_del_correo;
        if (std::holds_alternative<Desaparecida>(resultado)) {
            actualizar_no_leidos(app, *monitor, std::nullopt, false);
            return;
        }
        // An answer for a pair that changed meanwhile (a sign-out, a new cookie) is dropped.
        if (leer_cookie_correo(app, destino.url) != ultimo) continue;

        if (auto* cuenta = std::get_if<Cuenta>(&resultado)) {
            actualizar_no_leidos(app, *monitor, std::pair{actual->first, cuenta->total},
                                 conocido && cuenta->total > ultima_cuenta);
            conocido = true;
            ultima_cuenta = cuenta->total;
        } else if (std::holds_alternative<Rechazada>(resultado)) {
            rechazado = actual;
            conocido = false;
            actualizar_no_leidos(app, *monitor, std::nullopt, false);
        }
    }
}

} // namespace quenlora
