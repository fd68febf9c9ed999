/*
 * Parses links of the program's own scheme into open or scan requests and checks every piece with
 * plain string rules. leer_enlace chooses a reader by the raw host. The open reader takes a
 * product key from the first path segment and an optional "ruta" value that must pass
 * validar_ruta_relativa. The scan reader keeps the first "volver", "param" and "formatos" values
 * and checks each of them. A received link goes through atender_enlace, which stores an open link
 * in the shared Pendiente before the window is shown and the event is sent. enlace_pendiente then
 * takes the link out, so each stored link is handed out at most once.
 */
#include "acceso/enlaces.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "contexto/configuracion.hpp"
#include "nucleo/clave_de_producto.hpp"
#include "nucleo/vista.hpp"

namespace quenlora {
namespace {

// These limits are compared with size(), so they count bytes of UTF-8, not characters.
constexpr std::size_t largo_maximo_ruta = 1000;
constexpr std::size_t largo_maximo_fragmento = 200;
constexpr std::size_t largo_maximo_param = 20;
// Counted after empty pieces are dropped, with duplicates counted each time.
constexpr std::size_t formatos_maximos = 8;

// Every name is in lower case, because leer_formatos lowers each piece before looking it up here.
constexpr std::array<std::string_view, 13> simbologias = {
    "qr",     "itf",    "ean8",   "upca",    "upce",    "ean13",      "aztec",
    "code39", "code93", "pdf417", "code128", "codabar", "datamatrix",
};

bool contiene(std::string_view texto, std::string_view trozo) {
    return texto.find(trozo) != std::string_view::npos;
}

// Whether any character of `texto` is one `vetado` refuses; text that is not UTF-8 is
// refused whole, since its characters cannot be told apart.
template <class Predicado> bool algun_caracter(std::string_view texto, Predicado vetado) {
    if (!utf8::es_valido(texto)) return true;
    for (char32_t c : utf8::Escalares(texto))
        if (vetado(c)) return true;
    return false;
}

bool es_control_o_blanco(char32_t c) {
    return utf8::es_control(c) || utf8::es_espacio_blanco(c);
}

std::string en_minusculas(std::string_view texto) {
    std::string r(texto);
    // Each byte is mapped on its own by ascii::a_minuscula.
    std::ranges::transform(r, r.begin(), ascii::a_minuscula);
    return r;
}

// The part of a scan link's return address after its "#": a page of the app's own router.
bool fragmento_de_vuelta_valido(std::string_view fragmento) {
    return !fragmento.empty() && fragmento.front() == '/' && !fragmento.starts_with("//") &&
           fragmento.size() <= largo_maximo_fragmento && !contiene(fragmento, "..") &&
           !contiene(fragmento, "://") && !tiene_caracter_vetado(fragmento);
}

bool volver_valido(std::string_view volver) {
    // Only the first "#" splits the value. In "/p#/q#r" the path "/p" passes, but the fragment
    // "/q#r" is refused because it holds "#".
    const auto almohadilla = volver.find('#');
    if (almohadilla == std::string_view::npos) return validar_ruta_relativa(volver);
    return validar_ruta_relativa(volver.substr(0, almohadilla)) &&
           fragmento_de_vuelta_valido(volver.substr(almohadilla + 1));
}

bool param_valido(std::string_view param) {
    // For example, "codigo" and "mi_valor" pass. "Codigo", "a1", an empty name and the reserved
    // "error" or "cancelado" fail.
    return !param.empty() && param.size() <= largo_maximo_param &&
           std::ranges::all_of(param, [](char c) { return ascii::es_minuscula(c) || c == '_'; }) &&
           param != "error" && param != "cancelado";
}

// The names in a comma-separated list, trimmed and in lower case, empty pieces dropped.
// ASCII lower case gives the same verdict as Unicode's here: the only characters outside ASCII
// whose lower case is ASCII are the Kelvin sign ("k", in no name) and the dotted capital I,
// whose lower case carries a combining dot.
std::optional<std::vector<std::string>> leer_formatos(std::string_view lista) {
    std::vector<std::string> formatos;
    std::size_t inicio = 0;
    for (;;) {
        // For example, " QR, ,ean13 " splits into " QR", " " and "ean13 ", then becomes ["qr",
        // "ean13"] after trimming, lowering and dropping the blank piece.
        const auto coma = lista.find(',', inicio);
        const auto pieza = utf8::recortar(
            lista.substr(inicio, coma == std::string_view::npos ? lista.npos : coma - inicio));
        if (!pieza.empty()) formatos.push_back(en_minusculas(pieza));
        if (coma == std::string_view::npos) break;
        inicio = coma + 1;
    }
    // The count is checked before the names, so nine valid names are refused as a whole.
    if (formatos.size() > formatos_maximos) return std::nullopt;
    for (const auto& f : formatos)
        if (std::ranges::find(simbologias, f) == simbologias.end()) return std::nullopt;
    return formatos;
}

} // namespace

bool validar_ruta_relativa(std::string_view ruta) {
    if (!ruta.starts_with('/') || ruta.starts_with("//")) return false;
    if (ruta.size() > largo_maximo_ruta) return false;
    if (algun_caracter(ruta, [](char32_t c) {
            return es_control_o_blanco(c) || c == U'#' || c == U'@' || c == U'\\';
        }))
        return false;
    if (contiene(ruta, "..") || contiene(ruta, "://")) return false;
    // Because the copy is lowered, "%2E" and "%2e" are both caught, and the same goes for the
    // slash and backslash escapes.
    const auto minusculas = en_minusculas(ruta);
    return !contiene(minusculas, "%2e") && !contiene(minusculas, "%2f") &&
           !contiene(minusculas, "%5c");
}

bool tiene_caracter_vetado(std::string_view texto) {
    return algun_caracter(
        texto, [](char32_t c) { return es_control_o_blanco(c) || c == U'\\' || c == U'#'; });
}

std::optional<Enlace> leer_enlace(const url::Url& direccion) {
    // An address with no host, or with another scheme, is no link.
    if (direccion.esquema() != configuracion::esquema_de_enlaces || !direccion.host_crudo())
        return std::nullopt;
    const auto& host = *direccion.host_crudo();
    if (host == "abrir") return leer_enlace_abrir(direccion);
    if (host == "escanear") return leer_enlace_escanear(direccion);
    return std::nullopt;
}

std::optional<Enlace> leer_enlace_abrir(const url::Url& direccion) {
    if (direccion.tiene_ruta_opaca()) return std::nullopt;
    const std::string ruta = direccion.ruta();
    if (!ruta.starts_with('/')) return std::nullopt;

    // Segments as written, percent escapes included: an escaped key is refused, not decoded.
    const std::string_view resto = std::string_view(ruta).substr(1);
    const auto barra = resto.find('/');
    // With no second slash, substr takes the whole remainder, so "/crm" yields the key "crm".
    const auto clave = ClaveDeProducto::leer(resto.substr(0, barra));
    if (!clave) return std::nullopt;
    if (barra != std::string_view::npos) {
        // "/crm/" is the key alone; "/crm/x" asks for more than a product.
        const std::string_view segunda = resto.substr(barra + 1);
        // For example, "/crm/" leaves an empty second segment and passes, while "/crm/x" is
        // refused.
        if (!segunda.substr(0, segunda.find('/')).empty()) return std::nullopt;
    }

    EnlaceAbrir enlace{clave->texto(), std::nullopt};
    // Only the first "ruta" parameter counts. An invalid one refuses the whole link instead of
    // being skipped.
    for (auto& par : direccion.parametros()) {
        if (par.nombre != "ruta") continue;
        if (!validar_ruta_relativa(par.valor)) return std::nullopt;
        enlace.ruta = std::move(par.valor);
        break;
    }
    return enlace;
}

std::optional<Enlace> leer_enlace_escanear(const url::Url& direccion) {
    const std::string ruta = direccion.ruta();
    if (!ruta.empty() && ruta != "/") return std::nullopt;

    std::optional<std::string> volver, param, formatos;
    for (auto& par : direccion.parametros()) {
        auto* destino = par.nombre == "volver"     ? &volver
                        : par.nombre == "param"    ? &param
                        : par.nombre == "formatos" ? &formatos
                                                   : nullptr;
        // The first occurrence of each name wins. Later duplicates and other names are ignored.
        if (destino && !*destino) *destino = std::move(par.valor);
    }

    // "volver" is required. "param" and "formatos" are checked only when present.
    if (!volver || !volver_valido(*volver)) return std::nullopt;
    if (param && !param_valido(*param)) return std::nullopt;
    std::vector<std::string> lista;
    if (formatos) {
        auto leidos = leer_formatos(*formatos);
        if (!leidos) return std::nullopt;
        lista = std::move(*leidos);
    }
    // Without "formatos" the list stays empty; without "param" the name is "codigo".
    return EnlaceEscanear{std::move(*volver), param.value_or("codigo"), std::move(lista)};
}

void guardar_enlace_pendiente(Pendiente& pendiente, EnlaceAbrir enlace) {
    // Runs under the pending link's own access through con(), and overwrites any link not yet
    // taken.
    pendiente.enlace.con([&](auto& actual) { actual = std::move(enlace); });
}

Json serializar_enlace(const EnlaceAbrir& enlace) {
    Json j = Json::object();
    j["clave"] = enlace.clave;
    j["ruta"] = enlace.ruta ? Json(*enlace.ruta) : Json(nullptr);
    return j;
}

void atender_enlace(Aplicacion& app, const url::Url& direccion) {
    const auto enlace = leer_enlace(direccion);
    // Scan requests are links, but this program does not act on them.
    if (!enlace || !std::holds_alternative<EnlaceAbrir>(*enlace)) return;
    const auto& abrir = std::get<EnlaceAbrir>(*enlace);
    auto pendiente = app.estado<Pendiente>();
    // When the application holds no Pendiente state, the link is dropped before the window is
    // shown or any event is sent.
    if (!pendiente) return;
    guardar_enlace_pendiente(*pendiente, abrir);
    mostrar_ventana_principal(app);
    (void)app.emitir("abrir-producto", serializar_enlace(abrir));
}

void atender_enlaces_recibidos(Aplicacion& app, const Json& carga) {
    if (!carga.is_array()) return;
    std::vector<url::Url> direcciones;
    // Every element is parsed before any is acted on, so one bad element drops the whole batch
    // with nothing done.
    for (const auto& elemento : carga) {
        if (!elemento.is_string()) return;
        auto direccion = url::analizar(elemento.get_ref<const std::string&>());
        if (!direccion) return;
        direcciones.push_back(std::move(*direccion));
    }
    for (const auto& direccion : direcciones)
        atender_enlace(app, direccion);
}

Json enlace_pendiente(Pendiente& pendiente) {
    // exchange leaves an empty value in place, so a second call before the next link answers null.
    auto enlace = pendiente.enlace.con([](auto& actual) { return std::exchange(actual, {}); });
    return enlace ? serializar_enlace(*enlace) : Json(nullptr);
}

} // namespace quenlora
