#pragma once
// Using the interface's pages as a person does, for the window tests: clicks and keys through the
// X server's test extension (xdotool), the page read through page scripts, screenshots of the
// whole screen.

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "base/json.hpp"
#include "programa_de_prueba.hpp"

namespace quenlora::prueba {

namespace detalle {
struct RespuestaDeGuion {
    std::mutex m;
    std::condition_variable cv;
    bool lista = false;
    std::optional<std::string> texto;
};

inline void al_terminar_guion(GObject* vista, GAsyncResult* resultado, gpointer datos) {
    std::unique_ptr<std::shared_ptr<RespuestaDeGuion>> respuesta(
        static_cast<std::shared_ptr<RespuestaDeGuion>*>(datos));
    GError* error = nullptr;
    JSCValue* valor = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(vista),
                                                                            resultado, &error);
    std::optional<std::string> texto;
    if (valor != nullptr) {
        if (char* j = jsc_value_to_json(valor, 0); j != nullptr) {
            texto = j;
            g_free(j);
        }
        g_object_unref(valor);
    } else {
        g_error_free(error);
    }
    std::lock_guard cerrojo((*respuesta)->m);
    (*respuesta)->texto = std::move(texto);
    (*respuesta)->lista = true;
    (*respuesta)->cv.notify_all();
}
} // namespace detalle

// Runs `cuerpo` as the body of an async function in the top document of the web view
// `etiqueta` and answers what it returned, as JSON; nullopt when there is no such view, the
// script failed or returned nothing.
inline std::optional<Json> en_pagina(AplicacionGtk& app, std::string_view etiqueta,
                                     const std::string& cuerpo) {
    auto respuesta = std::make_shared<detalle::RespuestaDeGuion>();
    const bool empezado = app.en_hilo_principal_y_esperar([&] {
                                 auto vista = app.vista_gtk(etiqueta);
                                 if (!vista) return false;
                                 webkit_web_view_call_async_javascript_function(
                                     vista->widget(), cuerpo.c_str(), -1, nullptr, nullptr, nullptr,
                                     nullptr, detalle::al_terminar_guion,
                                     new std::shared_ptr<detalle::RespuestaDeGuion>(respuesta));
                                 return true;
                             })
                              .value_or(false);
    if (!empezado) return std::nullopt;
    std::unique_lock cerrojo(respuesta->m);
    if (!respuesta->cv.wait_for(cerrojo, limite, [&] { return respuesta->lista; }))
        return std::nullopt;
    if (!respuesta->texto) return std::nullopt;
    auto valor = json::leer(*respuesta->texto);
    return valor ? std::optional<Json>(std::move(*valor)) : std::nullopt;
}

// Waits until the page script `condicion` (an expression) is true in the view's document.
inline bool esperar_en_pagina(AplicacionGtk& app, std::string_view etiqueta,
                              const std::string& condicion) {
    return esperar_que([&] {
        return en_pagina(app, etiqueta, "return Boolean(" + condicion + ");") == Json(true);
    });
}

// Runs xdotool on the test's display with these arguments; answers whether it succeeded.
inline bool xdotool(std::vector<std::string> argumentos) {
    argumentos.insert(argumentos.begin(), "/usr/bin/xdotool");
    const auto salida = ejecutar(std::move(argumentos),
                                 entorno_de_prueba({}, [](std::string_view) { return true; }));
    if (salida.codigo != 0) std::cerr << salida.errores;
    return salida.codigo == 0;
}

// Moves the pointer to the centre of the element that the page expression `elemento` names in
// the view `etiqueta` and clicks there with the first button, as a person does. False when the
// element does not come.
inline bool pulsar(AplicacionGtk& app, std::string_view etiqueta, const std::string& elemento) {
    std::optional<Json> centro;
    esperar_que([&] {
        centro = en_pagina(app, etiqueta, "const e = " + elemento + R"(;
if (!e) return null;
e.scrollIntoView({ block: 'nearest' });
const r = e.getBoundingClientRect();
return [r.left + r.width / 2, r.top + r.height / 2];)");
        return centro && centro->is_array();
    });
    if (!centro || !centro->is_array()) return false;
    // The page's CSS pixels, scaled by the view's zoom, from the view's corner on the screen,
    // once a new window has stopped moving.
    auto origen_de = [&] {
        return app
            .en_hilo_principal_y_esperar([&]() -> std::optional<std::array<double, 3>> {
                auto vista = app.vista_gtk(etiqueta);
                if (!vista) return std::nullopt;
                GtkWidget* w = GTK_WIDGET(vista->widget());
                GdkWindow* gdk = gtk_widget_get_window(w);
                if (gdk == nullptr) return std::nullopt;
                int x = 0, y = 0;
                gdk_window_get_origin(gdk, &x, &y);
                GtkAllocation a;
                gtk_widget_get_allocation(w, &a);
                if (gtk_widget_get_has_window(w) == FALSE) {
                    x += a.x;
                    y += a.y;
                }
                return std::array<double, 3>{double(x), double(y),
                                             webkit_web_view_get_zoom_level(vista->widget())};
            })
            .value_or(std::nullopt);
    };
    auto origen = origen_de();
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(50ms);
        auto otro = origen_de();
        const bool quieto = otro == origen;
        origen = otro;
        if (quieto) break;
    }
    if (!origen) return false;
    const auto [x, y, zoom] = *origen;
    const long px = std::lround(x + (*centro)[0].get<double>() * zoom);
    const long py = std::lround(y + (*centro)[1].get<double>() * zoom);
    return xdotool({"mousemove", "--sync", std::to_string(px), std::to_string(py), "click", "1"});
}

// Keys pressed on the keyboard (xdotool names: "ctrl+comma", "Escape"), to the focused window.
inline bool teclas(const std::vector<std::string>& nombres) {
    std::vector<std::string> argumentos{"key", "--delay", "30"};
    argumentos.insert(argumentos.end(), nombres.begin(), nombres.end());
    return xdotool(std::move(argumentos));
}

// A drawn page holds at least this many colours (text on its background, smoothed edges); an
// empty window, one or two.
inline constexpr std::size_t colores_de_una_pagina = 16;

// The whole screen as the X server holds it, once it has stopped changing (a page's transitions
// and the web process's frames come after what the test saw), saved as PNG in the test output
// folder; answers how many colours it holds (a screen of empty windows has few).
inline std::size_t captura_de_pantalla(AplicacionGtk& app, const std::string& nombre) {
    const auto salida = std::filesystem::path(QUENLORA_SALIDA_PRUEBAS) / "pantallas" / nombre;
    std::filesystem::create_directories(salida.parent_path());
    auto capturar = [&] {
        return app
            .en_hilo_principal_y_esperar([]() -> GdkPixbuf* {
                GdkWindow* raiz = gdk_get_default_root_window();
                return gdk_pixbuf_get_from_window(raiz, 0, 0, gdk_window_get_width(raiz),
                                                  gdk_window_get_height(raiz));
            })
            .value_or(nullptr);
    };
    auto iguales = [](GdkPixbuf* a, GdkPixbuf* b) {
        return a != nullptr && b != nullptr &&
               gdk_pixbuf_get_byte_length(a) == gdk_pixbuf_get_byte_length(b) &&
               std::memcmp(gdk_pixbuf_read_pixels(a), gdk_pixbuf_read_pixels(b),
                           gdk_pixbuf_get_byte_length(a)) == 0;
    };
    // A screen the web process has not drawn yet is still too (one or two colours), so the
    // capture waits for a drawn page, then for it to stop changing; a page that keeps changing
    // (a blinking caret) is taken 5 s after it was drawn. On a busy machine the drawing comes
    // later, and only a screen that never draws reaches the bound.
    GdkPixbuf* imagen = capturar();
    const auto fin = std::chrono::steady_clock::now() + limite;
    std::optional<std::chrono::steady_clock::time_point> dibujada;
    while (std::chrono::steady_clock::now() < fin) {
        std::this_thread::sleep_for(300ms);
        GdkPixbuf* otra = capturar();
        const auto ahora = std::chrono::steady_clock::now();
        if (!dibujada && otra != nullptr && colores_distintos(otra) >= colores_de_una_pagina)
            dibujada = ahora;
        const bool quieta = iguales(imagen, otra);
        if (imagen != nullptr) g_object_unref(imagen);
        imagen = otra;
        if (dibujada && (quieta || ahora - *dibujada > 5s)) break;
    }
    if (imagen == nullptr) return 0;
    const auto colores = colores_distintos(imagen);
    gdk_pixbuf_save(imagen, salida.c_str(), "png", nullptr, nullptr);
    g_object_unref(imagen);
    return colores;
}

// The text of the desktop's clipboard, read as any program reads it.
inline std::optional<std::string> texto_del_portapapeles(AplicacionGtk& app) {
    return app
        .en_hilo_principal_y_esperar([]() -> std::optional<std::string> {
            gchar* t = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
            if (t == nullptr) return std::nullopt;
            std::string texto(t);
            g_free(t);
            return texto;
        })
        .value_or(std::nullopt);
}

} // namespace quenlora::prueba
