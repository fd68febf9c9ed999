#include "espacio/descargas.hpp"

#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "base/archivo.hpp"
#include "base/ascii.hpp"
#include "base/url.hpp"
#include "base/utf8.hpp"
#include "contexto/configuracion.hpp"
#include "espacio/navegacion.hpp"
#include "espacio/productos_estado.hpp"

namespace quenlora {
namespace {

constexpr std::string_view nombre_por_defecto = "descarga";
constexpr std::size_t maximo_nombre = 120;
constexpr std::size_t maximo_extension = 16;
// A Linux file name holds 255 bytes; a taken name gets " (n)" with n up to a process id, and
// WebKit writes the file under its name followed by ".wkdownload" until it is complete.
constexpr std::size_t maximo_bytes =
    255 - std::string_view(" (2147483647)").size() - std::string_view(".wkdownload").size();
constexpr std::size_t maximo_recientes = 12;
constexpr std::string_view texto_no_disponible = "el documento ya no está disponible";
constexpr std::string_view texto_es_un_programa = "el documento es un programa y no se abre";

bool caracter_prohibido(char32_t c) {
    // An invisible character would hide what follows it ("factura.exe" + U+200B is typed as a
    // program by the desktop) or reorder what is shown (U+202E).
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || utf8::es_invisible(c)) return true;
    return c == U'"' || c == U'*' || c == U':' || c == U'<' || c == U'>' || c == U'?' || c == U'|';
}

bool blanco_o_punto(char32_t c) {
    return c == U'.' || utf8::es_espacio_blanco(c);
}

std::vector<char32_t> escalares(std::string_view texto) {
    std::vector<char32_t> v;
    for (char32_t c : utf8::Escalares(texto))
        v.push_back(c);
    return v;
}

std::string a_texto(const std::vector<char32_t>& v, std::size_t desde, std::size_t hasta) {
    std::string s;
    for (std::size_t i = desde; i < hasta && i < v.size(); ++i)
        utf8::anadir(s, v[i]);
    return s;
}

// The position of the last "." when it is not the first character.
std::optional<std::size_t> punto_de_extension(const std::vector<char32_t>& v) {
    for (std::size_t i = v.size(); i-- > 1;)
        if (v[i] == U'.') return i;
    return std::nullopt;
}

// Lower case for comparing with ASCII lists: the Kelvin sign is the only character outside
// ASCII whose lower case is an ASCII letter.
std::string en_minusculas(const std::vector<char32_t>& v, std::size_t desde) {
    std::string s;
    for (std::size_t i = desde; i < v.size(); ++i) {
        char32_t c = v[i] == U'\u212A' ? U'k' : v[i];
        if (c < 0x80) c = static_cast<char32_t>(ascii::a_minuscula(static_cast<char>(c)));
        utf8::anadir(s, c);
    }
    return s;
}

template <std::size_t N>
bool en_lista(const std::array<std::string_view, N>& lista, std::string_view texto) {
    return std::find(lista.begin(), lista.end(), texto) != lista.end();
}

std::string nombre_de_archivo(const std::filesystem::path& ruta) {
    std::string nombre = ruta.filename().string();
    if (nombre.empty() || !utf8::es_valido(nombre)) return {};
    return nombre;
}

// The https address is one a product view may load, as the navigation policy decides it.
bool dentro(const url::Url& direccion, const std::set<std::string>& hosts) {
    return clasificar_url(direccion, hosts, [](const url::Url&) { return false; }) ==
           ClaseDeUrl::Dentro;
}

bool existe(const std::filesystem::path& ruta) {
    // A dangling link counts as taken: a download never writes through a link.
    std::error_code ec;
    auto estado = std::filesystem::symlink_status(ruta, ec);
    return !ec && std::filesystem::exists(estado);
}

void emitir_descarga_terminada(Aplicacion& app, const AvisoDescarga& aviso) {
    (void)app.emitir_a(configuracion::etiqueta_principal, "descarga-terminada",
                       serializar_aviso_descarga(aviso));
}

bool atender_pedida(Aplicacion& app, EventoDescarga& evento) {
    std::string nombre = nombre_seguro_de_descarga(evento.destino);
    std::optional<std::filesystem::path> carpeta = app.sistema().carpeta_de_descargas();
    std::set<std::string> hosts;
    if (auto productos = app.estado<Productos>())
        hosts = productos->vistas.con([](const EstadoDeVistas& v) { return v.hosts; });
    std::optional<std::filesystem::path> ruta;
    // A new account may have no Downloads folder yet: it is made, as the desktop would.
    if (carpeta && origen_de_descarga_admitido(evento.direccion, hosts) &&
        !extension_bloqueada(nombre) && archivo::crear_carpetas(*carpeta))
        ruta = ruta_libre_en_descargas(*carpeta, nombre, static_cast<std::uint64_t>(::getpid()));
    auto descargas = app.estado<Descargas>();
    if (!ruta || !descargas) {
        emitir_descarga_terminada(app, {nombre, false, true});
        return false;
    }
    evento.destino = *ruta;
    descargas->pendientes.con([&](auto& p) { p[evento.direccion] = *ruta; });
    return true;
}

// What the desktop would take the file for when it is opened, judged by its content as well as
// its name.
bool es_programa(Aplicacion& app, const std::filesystem::path& ruta) {
    auto tipo = app.abridor().tipo_de_contenido(ruta);
    return tipo && tipo_de_programa(*tipo);
}

void atender_terminada(Aplicacion& app, const EventoDescarga& evento) {
    std::optional<std::filesystem::path> ruta = evento.destino;
    if (auto descargas = app.estado<Descargas>()) {
        auto guardada = descargas->pendientes.con([&](auto& p) {
            std::optional<std::filesystem::path> r;
            if (auto it = p.find(evento.direccion); it != p.end()) {
                r = std::move(it->second);
                p.erase(it);
            }
            return r;
        });
        if (!ruta) ruta = std::move(guardada);
        if (evento.exito && ruta && es_programa(app, *ruta)) {
            // Refused as it would have been had its name said what it is: nothing that one
            // click would run is kept.
            std::error_code ec;
            std::filesystem::remove(*ruta, ec);
            emitir_descarga_terminada(app, {nombre_de_archivo(*ruta), false, true});
            return;
        }
        if (evento.exito && ruta) {
            descargas->ultima.con([&](auto& u) { u = *ruta; });
            descargas->recientes.con([&](std::vector<DocumentoReciente>& lista) {
                std::erase_if(lista, [&](const DocumentoReciente& d) { return d.ruta == *ruta; });
                std::string nombre = nombre_de_archivo(*ruta);
                if (nombre.empty()) nombre = nombre_por_defecto;
                lista.insert(lista.begin(), {descargas->contador.fetch_add(1), nombre, *ruta});
                if (lista.size() > maximo_recientes) lista.resize(maximo_recientes);
            });
        }
    }
    emitir_descarga_terminada(app, {ruta ? nombre_de_archivo(*ruta) : "", evento.exito, false});
}

std::optional<std::filesystem::path> ruta_del_documento(Descargas& descargas, std::uint64_t id) {
    auto doc = buscar_documento(descargas, id);
    if (!doc) return std::nullopt;
    return doc->ruta;
}

std::expected<void, ErrorApp> como_error_app(std::expected<void, std::string> hecho) {
    if (!hecho) return std::unexpected(ErrorApp::interno(hecho.error()));
    return {};
}

} // namespace

Json serializar_aviso_descarga(const AvisoDescarga& aviso) {
    Json j = Json::object();
    j["nombre"] = aviso.nombre;
    j["ok"] = aviso.ok;
    j["bloqueada"] = aviso.bloqueada;
    return j;
}

std::string nombre_seguro_de_descarga(const std::optional<std::filesystem::path>& propuesta) {
    std::string original = propuesta ? nombre_de_archivo(*propuesta) : std::string();
    if (auto barra = original.find_last_of("/\\"); barra != std::string::npos)
        original.erase(0, barra + 1);
    std::vector<char32_t> v = escalares(original);
    std::erase_if(v, caracter_prohibido);
    auto inicio = std::find_if_not(v.begin(), v.end(), blanco_o_punto);
    v.erase(v.begin(), inicio);
    while (!v.empty() && blanco_o_punto(v.back()))
        v.pop_back();
    if (v.empty()) return std::string(nombre_por_defecto);

    const std::size_t punto = punto_de_extension(v).value_or(v.size());
    std::vector<char32_t> raiz(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(punto));
    std::vector<char32_t> extension(v.begin() + static_cast<std::ptrdiff_t>(punto), v.end());
    if (extension.size() > maximo_extension) extension.resize(maximo_extension);
    if (raiz.size() > maximo_nombre - extension.size())
        raiz.resize(maximo_nombre - extension.size());
    const std::size_t bytes_extension = a_texto(extension, 0, extension.size()).size();
    while (!raiz.empty() && a_texto(raiz, 0, raiz.size()).size() + bytes_extension > maximo_bytes)
        raiz.pop_back();
    std::string prefijo = en_lista(nombres_reservados, en_minusculas(raiz, 0)) ? "_" : "";
    while (!raiz.empty() && utf8::es_espacio_blanco(raiz.back()))
        raiz.pop_back();
    return prefijo + a_texto(raiz, 0, raiz.size()) + a_texto(extension, 0, extension.size());
}

bool extension_bloqueada(std::string_view nombre) {
    if (!utf8::es_valido(nombre)) return false;
    std::vector<char32_t> v = escalares(utf8::forma_para_comparar(nombre));
    auto punto = punto_de_extension(v);
    return punto && en_lista(extensiones_bloqueadas, a_texto(v, *punto + 1, v.size()));
}

bool tipo_de_programa(std::string_view tipo) {
    return en_lista(tipos_de_programa, tipo);
}

bool origen_de_descarga_admitido(std::string_view direccion, const std::set<std::string>& hosts) {
    auto leida = url::analizar(direccion);
    if (!leida) return false;
    if (leida->esquema() == "https") return dentro(*leida, hosts);
    if (leida->esquema() != "blob") return false;
    auto interior = url::analizar(leida->ruta());
    return interior && interior->esquema() == "https" && dentro(*interior, hosts);
}

std::optional<std::filesystem::path> ruta_libre_en_descargas(const std::filesystem::path& carpeta,
                                                             std::string_view nombre,
                                                             std::uint64_t identificador_proceso) {
    std::filesystem::path primera = carpeta / std::string(nombre);
    if (!existe(primera)) return primera;
    std::vector<char32_t> v = escalares(nombre);
    const std::size_t punto = punto_de_extension(v).value_or(v.size());
    const std::string raiz = a_texto(v, 0, punto);
    const std::string extension = a_texto(v, punto, v.size());
    auto candidata = [&](std::uint64_t n) {
        return carpeta / (raiz + " (" + std::to_string(n) + ")" + extension);
    };
    for (std::uint64_t n = 1; n <= 999; ++n)
        if (auto ruta = candidata(n); !existe(ruta)) return ruta;
    if (auto ruta = candidata(identificador_proceso); !existe(ruta)) return ruta;
    return std::nullopt;
}

bool gestionar_descarga(Aplicacion& app, EventoDescarga& evento) {
    if (evento.fase == EventoDescarga::Fase::pedida) return atender_pedida(app, evento);
    atender_terminada(app, evento);
    return true;
}

std::optional<DocumentoReciente> buscar_documento(Descargas& descargas, std::uint64_t id) {
    return descargas.recientes.con(
        [&](const std::vector<DocumentoReciente>& lista) -> std::optional<DocumentoReciente> {
            for (const auto& doc : lista) {
                std::error_code ec;
                if (doc.id == id && std::filesystem::exists(doc.ruta, ec)) return doc;
            }
            return std::nullopt;
        });
}

Json documentos_recientes(Descargas& descargas) {
    return descargas.recientes.con([](const std::vector<DocumentoReciente>& lista) {
        Json respuesta = Json::array();
        for (const auto& doc : lista) {
            std::error_code ec;
            if (!std::filesystem::exists(doc.ruta, ec)) continue;
            Json entrada = Json::object();
            entrada["id"] = doc.id;
            entrada["nombre"] = doc.nombre;
            respuesta.push_back(std::move(entrada));
        }
        return respuesta;
    });
}

std::expected<void, ErrorApp> mostrar_documento(Aplicacion& app, Descargas& descargas,
                                                std::uint64_t id) {
    auto ruta = ruta_del_documento(descargas, id);
    if (!ruta) return std::unexpected(ErrorApp::interno(std::string(texto_no_disponible)));
    return como_error_app(app.abridor().mostrar_en_carpeta(*ruta));
}

std::expected<void, ErrorApp> abrir_documento(Aplicacion& app, Descargas& descargas,
                                              std::uint64_t id) {
    auto ruta = ruta_del_documento(descargas, id);
    if (!ruta) return std::unexpected(ErrorApp::interno(std::string(texto_no_disponible)));
    // Checked again: the file may have changed since it was recorded.
    if (es_programa(app, *ruta)) {
        emitir_descarga_terminada(app, {nombre_de_archivo(*ruta), false, true});
        return std::unexpected(ErrorApp::interno(std::string(texto_es_un_programa)));
    }
    return como_error_app(app.abridor().abrir_archivo(*ruta));
}

std::expected<void, ErrorApp> mostrar_descarga(Aplicacion& app, Descargas& descargas) {
    auto ultima = descargas.ultima.copia();
    if (!ultima) return {};
    return como_error_app(app.abridor().mostrar_en_carpeta(*ultima));
}

} // namespace quenlora
