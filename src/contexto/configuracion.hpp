#pragma once
// The built-in configuration: identity, the main window, the content-security policy of the
// embedded interface and the values supplied when the program is built. Everything here is
// fixed when the program is built; nothing is read from a file at run time.

#include <string_view>

#include "base/carpetas.hpp"
#include "contexto/valores_de_compilacion.hpp"

namespace quenlora::configuracion {

// Identity.
inline constexpr std::string_view nombre_producto = "Quenlora";
// The project's version in the top CMakeLists.txt, the one place it is written.
inline constexpr std::string_view version = compilacion::version;
// Names the program's folders, the single-instance socket and the credential-store service.
inline constexpr std::string_view identificador = "com.quenlora.website";
// Also the OpenID Connect client identifier of the sign-in.
inline constexpr std::string_view nombre_paquete = "quenlora-app";

// The internal asset origin: a URI scheme of our own that only the program answers, with a
// host so that the pages have a real origin for 'self' and web storage. It differs from the
// deep-link scheme "quenlora", which other programs may hand to us.
inline constexpr std::string_view esquema_interno = "quenlora-app";
inline constexpr std::string_view origen_interno = "quenlora-app://localhost";

// The one window the shell creates by itself. What is not set here is the back end's ordinary
// window: placed by the window system, decorated and resizable, focused, not full screen (kiosk
// mode is the program's own doing), in the one browsing profile, which keeps storage and cookies
// between runs.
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
};

// The labels of the program's two windows (each window's own web view has the same label).
inline constexpr std::string_view etiqueta_principal = "main";
inline constexpr std::string_view etiqueta_calculadora = "calculadora";

inline constexpr VentanaConfigurada ventana_principal{
    .etiqueta = etiqueta_principal,
    .titulo = nombre_producto,
    .url = "quenlora-app://localhost/index.html",
    .ancho = 1180,
    .alto = 760,
    .ancho_minimo = 420,
    .alto_minimo = 560,
    .transparente = true,
    .visible = true,
};

// The content-security policy of the embedded interface's pages (never of remote pages). The
// command bridge of this shell is a script message handler, not a scheme or an http origin that
// a page fetches, so "default-src" and "connect-src" need no source for it. The asset handler
// adds one hash source per embedded script to "script-src".
inline constexpr std::string_view politica_de_seguridad =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob: https:; font-src 'self' data:; connect-src 'self'; "
    "object-src 'none'; base-uri 'none'; form-action 'none'";

// The scheme of the links other programs hand to us ("quenlora://abrir/crm").
inline constexpr std::string_view esquema_de_enlaces = "quenlora";

// Values supplied when the program is built; the web panel's origin has no trailing "/".
inline constexpr std::string_view url_del_panel = compilacion::url_del_panel;
inline constexpr std::string_view host_facturacion = compilacion::host_facturacion;
inline constexpr std::string_view host_correo = compilacion::host_correo;
inline constexpr std::string_view validacion_qr = compilacion::validacion_qr;
inline constexpr std::string_view validacion_qr_pruebas = compilacion::validacion_qr_pruebas;

// The processor this build runs on, as the system information answers it.
#if defined(__x86_64__)
inline constexpr std::string_view arquitectura = "x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view arquitectura = "aarch64";
#else
inline constexpr std::string_view arquitectura = "unknown";
#endif

// The program's per-user folders (settings, data, log) under its identifier.
Carpetas carpetas_de_la_app(const Entorno& entorno);

} // namespace quenlora::configuracion
