#pragma once
// The built-in configuration: identity, the main window, the content-security policy of the
// embedded interface, the plugin settings and the values supplied when the program is built.
// Everything here is fixed when the program is built; nothing is read from a file at run time.

#include <array>
#include <optional>
#include <string_view>

#include "base/ascii.hpp"
#include "base/carpetas.hpp"
#include "base/json.hpp"
#include "contexto/valores_de_compilacion.hpp"

namespace quenlora::configuracion {

// Identity.
inline constexpr std::string_view nombre_producto = "Quenlora";
inline constexpr std::string_view version = "47.0.0";
// Names the program's folders, the single-instance socket and the credential-store service.
inline constexpr std::string_view identificador = "com.quenlora.website";
inline constexpr std::string_view descripcion = "App nativa de Quenlora";
// Also the OpenID Connect client identifier of the sign-in.
inline constexpr std::string_view nombre_paquete = "quenlora-app";
inline constexpr std::string_view autores = "";

struct VersionSemantica {
    unsigned mayor = 0;
    unsigned menor = 0;
    unsigned parche = 0;
    friend constexpr bool operator==(const VersionSemantica&, const VersionSemantica&) = default;
};

// "mayor.menor.parche" in plain decimal digits; anything else (a suffix included) is nothing.
constexpr std::optional<VersionSemantica> leer_version(std::string_view texto) {
    unsigned partes[3] = {};
    std::size_t i = 0;
    for (int n = 0; n < 3; ++n) {
        if (n > 0) {
            if (i >= texto.size() || texto[i] != '.') return std::nullopt;
            ++i;
        }
        const std::size_t inicio = i;
        unsigned long long valor = 0;
        while (i < texto.size() && ascii::es_cifra(texto[i])) {
            valor = valor * 10 + static_cast<unsigned>(texto[i] - '0');
            if (valor > 0xFFFFFFFFull) return std::nullopt;
            ++i;
        }
        if (i == inicio || (i - inicio > 1 && texto[inicio] == '0')) return std::nullopt;
        partes[n] = static_cast<unsigned>(valor);
    }
    if (i != texto.size()) return std::nullopt;
    return VersionSemantica{partes[0], partes[1], partes[2]};
}

// The package information reads the version as a semantic version; a bad version text stops
// the build instead of the start-up.
inline constexpr VersionSemantica version_del_paquete = *leer_version(version);
static_assert(leer_version(version).has_value());

// The internal asset origin: a URI scheme of our own that only the program answers, with a
// host so that the pages have a real origin for 'self' and web storage. It differs from the
// deep-link scheme "quenlora", which other programs may hand to us.
inline constexpr std::string_view esquema_interno = "quenlora-app";
inline constexpr std::string_view origen_interno = "quenlora-app://localhost";

// The one window the shell creates by itself. The settings not listed keep the shell's
// defaults: no position (the window system places it), no maximum size, not always on top,
// no fixed theme, no backdrop colour, no developer tools, no own browsing profile.
struct VentanaConfigurada {
    std::string_view etiqueta;
    std::string_view titulo;
    std::string_view url;
    int ancho;
    int alto;
    int ancho_minimo;
    int alto_minimo;
    bool transparente; // the backdrop shows wherever the interface paints nothing
    bool visible;      // hiding to the tray is the program's own doing
    bool enfocada;
    bool decoraciones;      // the system's title bar and frame
    bool redimensionable;   // also maximisable, minimisable and closable
    bool pantalla_completa; // kiosk full screen is switched by the program
    bool maximizada;
    bool incognito;      // false: storage and cookies (the mail product's one) live between runs
    bool teclas_de_zoom; // false: the interface handles its zoom keys itself
    bool arrastrar_y_soltar;
};

// The labels of the program's two windows (each window's own web view has the same label).
inline constexpr std::string_view etiqueta_principal = "main";
inline constexpr std::string_view etiqueta_calculadora = "calculadora";

inline constexpr VentanaConfigurada ventana_principal{
    .etiqueta = etiqueta_principal,
    .titulo = "Quenlora",
    .url = "quenlora-app://localhost/index.html",
    .ancho = 1180,
    .alto = 760,
    .ancho_minimo = 420,
    .alto_minimo = 560,
    .transparente = true,
    .visible = true,
    .enfocada = true,
    .decoraciones = true,
    .redimensionable = true,
    .pantalla_completa = false,
    .maximizada = false,
    .incognito = false,
    .teclas_de_zoom = false,
    .arrastrar_y_soltar = true,
};

// The content-security policy of the embedded interface's pages (never of remote pages). The
// command bridge of this shell is a script message handler, not a scheme or an http origin that
// a page fetches, so "default-src" and "connect-src" need no source for it. The asset handler
// adds one hash source per embedded script to "script-src".
inline constexpr std::string_view politica_de_seguridad =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob: https:; font-src 'self' data:; connect-src 'self'; "
    "object-src 'none'; base-uri 'none'; form-action 'none'";

// Used only while the interface is served by the development server.
inline constexpr std::string_view servidor_de_desarrollo = "http://localhost:3727/";
inline constexpr std::string_view politica_de_desarrollo =
    "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob: https:; font-src 'self' data:; "
    "connect-src 'self' http://localhost:3727 ws://localhost:3727; "
    "object-src 'none'; base-uri 'none'; form-action 'none'";

// Their resolved union is the grant tables of `concesiones`.
inline constexpr std::array<std::string_view, 4> capacidades = {"default", "calculadora",
                                                                "escritorio", "facturacion"};

// Build settings: the interface build folder, relative to the repository, becomes the asset
// table; the icons in packaging order.
inline constexpr std::string_view carpeta_de_la_interfaz = "interfaz/dist";
inline constexpr std::array<std::string_view, 5> iconos = {"icons/32x32.png", "icons/128x128.png",
                                                           "icons/128x128@2x.png",
                                                           "icons/icon.icns", "icons/icon.ico"};

// Deep links.
inline constexpr std::string_view esquema_de_enlaces = "quenlora";

// Values supplied when the program is built.
inline constexpr std::string_view dominio = compilacion::dominio;
// Origin of the web panel, without a trailing "/".
inline constexpr std::string_view url_del_panel = compilacion::url_del_panel;
inline constexpr std::string_view host_facturacion = compilacion::host_facturacion;
inline constexpr std::string_view host_correo = compilacion::host_correo;
inline constexpr std::string_view host_crm = compilacion::host_crm;
inline constexpr std::string_view validacion_qr = compilacion::validacion_qr;
inline constexpr std::string_view validacion_qr_pruebas = compilacion::validacion_qr_pruebas;

// Host (and port, when it has one) of an "https://" origin.
constexpr std::string_view host_de_origen(std::string_view origen) {
    constexpr std::string_view https = "https://";
    if (origen.starts_with(https)) origen.remove_prefix(https.size());
    return origen.substr(0, origen.find('/'));
}
inline constexpr std::string_view host_del_panel = host_de_origen(url_del_panel);

// Updater: manifest addresses in the order they are asked, the values of their "{{target}}"
// and "{{arch}}" placeholders, and the key that update packages must be signed with (empty:
// every package is refused).
inline constexpr auto direcciones_de_actualizacion = compilacion::actualizaciones;
inline constexpr std::string_view objetivo_de_actualizacion = "linux";
#if defined(__x86_64__)
inline constexpr std::string_view arquitectura = "x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view arquitectura = "aarch64";
#else
inline constexpr std::string_view arquitectura = "unknown";
#endif
inline constexpr std::string_view clave_publica_de_actualizacion =
    compilacion::clave_actualizaciones;

// The plugin settings: "deep-link" first, then "updater"; every other plugin keeps its
// defaults.
Json ajustes_de_plugins();

// The program's per-user folders (settings, data, log) under its identifier.
Carpetas carpetas_de_la_app(const Entorno& entorno);

} // namespace quenlora::configuracion
