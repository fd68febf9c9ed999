// A GTK module for the end-to-end suite (loaded through GTK_MODULES). Inside the program's own
// process only (WebKit's helper processes inherit GTK_MODULES too), it listens on the Unix
// socket named by QUENLORA_EXTREMO_ORDENES and answers small HTTP requests, so that the suite
// reads the page and the widgets with curl:
//   POST /js?vista=app|calculadora|HOST
//                             body: a function body, run with
//                             webkit_web_view_call_async_javascript_function in the web view
//                             showing the interface (app), the calculator window's page
//                             (calculadora) or that host; answers the
//                             awaited value as JSON, or 500 with the error
//   GET  /ventanas            each visible toplevel: title, size, and its web views (address,
//                             shown or not, rectangle in the window's pixels, origin on the
//                             screen)
//   GET  /cookies?url=URL     the cookies of the shared profile for that address, as
//                             [name, ...]
// It changes nothing in the program: everything a person does goes through X (xdotool).

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

namespace {

// The parsed request line and body: `ruta` is the target up to the first '?', `consulta` the raw
// text after it, still encoded.
struct Peticion {
    std::string metodo, ruta, consulta, cuerpo;
};

// What the listener writes back; `cuerpo` is sent as is under a JSON content type, so error texts
// go out unquoted.
struct Respuesta {
    int estado = 200;
    std::string cuerpo;
};

// A request handed to the main thread; the listener waits on the promise.
struct Trabajo {
    // Filled by the listener thread before the job is queued and only read on the main thread
    // afterwards.
    Peticion peticion;
    // Kept exactly once, either at once in en_hilo_principal or later by al_terminar_js or
    // al_leer_cookies.
    std::promise<Respuesta> promesa;
};

std::string escapar_json(const std::string& texto) {
    std::string r = "\"";
    for (unsigned char c : texto) {
        if (c == '"' || c == '\\') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            r += buf;
        } else {
            r += static_cast<char>(c);
        }
    }
    return r + "\"";
}

// Percent-decodes and turns '+' into a space. For example, "a%20b+c" becomes "a b c".
std::string decodificar(const std::string& s) {
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            // Both hex digits are read as one byte.
            r += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            r += s[i] == '+' ? ' ' : s[i];
        }
    }
    return r;
}

// Returns the decoded value of the first pair whose name matches exactly, or an empty string when
// there is none. For example, ("vista=app&x=1", "vista") gives "app".
std::string parametro(const std::string& consulta, const std::string& nombre) {
    std::size_t inicio = 0;
    // Using <= lets a trailing empty pair be examined. On an empty query the loop runs once and
    // ends with inicio at 1.
    while (inicio <= consulta.size()) {
        auto fin = consulta.find('&', inicio);
        if (fin == std::string::npos) fin = consulta.size();
        const std::string par = consulta.substr(inicio, fin - inicio);
        // Matching on "nombre=" keeps "vista" from matching a pair such as "vistas=...".
        if (par.starts_with(nombre + "=")) return decodificar(par.substr(nombre.size() + 1));
        inicio = fin + 1;
    }
    return {};
}

// Every web view under `widget`.
void reunir_vistas(GtkWidget* widget, GList** vistas) {
    // The search does not descend into a web view, and gtk_container_forall also visits internal
    // children, so views inside composite widgets are still found.
    if (WEBKIT_IS_WEB_VIEW(widget)) {
        *vistas = g_list_append(*vistas, widget);
        return;
    }
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* hijo, gpointer datos) {
                // A captureless lambda converts to the plain callback GTK expects; the list
                // pointer rides in `datos`.
                reunir_vistas(hijo, static_cast<GList**>(datos));
            },
            vistas);
}

// "app" for the main window's interface, "calculadora" for the calculator window's page,
// else the host of the address.
std::string host_de(const char* uri) {
    if (uri == nullptr) return {};
    // Addresses that fail to parse, and null addresses, give an empty host, which matches no
    // request for a named view.
    GUri* u = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (u == nullptr) return {};
    std::string host = g_uri_get_host(u) != nullptr ? g_uri_get_host(u) : "";
    const std::string esquema = g_uri_get_scheme(u);
    const std::string consulta = g_uri_get_query(u) != nullptr ? g_uri_get_query(u) : "";
    g_uri_unref(u);
    if (esquema != "quenlora-app") return host;
    // Only the exact query "utilidad=calculadora" picks the calculator; any other query on that
    // scheme, or none, counts as the interface.
    return consulta == "utilidad=calculadora" ? "calculadora" : "app";
}

// Returns the first matching view in toplevel order, or null. For "app", only a mapped view
// counts, so a hidden interface view is passed over for the one on screen.
WebKitWebView* buscar_vista(const std::string& cual) {
    WebKitWebView* hallada = nullptr;
    GList* ventanas = gtk_window_list_toplevels();
    for (GList* v = ventanas; v != nullptr && hallada == nullptr; v = v->next) {
        GList* vistas = nullptr;
        reunir_vistas(GTK_WIDGET(v->data), &vistas);
        for (GList* w = vistas; w != nullptr; w = w->next)
            if (host_de(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(w->data))) == cual &&
                (cual != "app" || gtk_widget_get_mapped(GTK_WIDGET(w->data)))) {
                hallada = WEBKIT_WEB_VIEW(w->data);
                break;
            }
        // Only the list cells are freed; the widgets are not owned by these lists.
        g_list_free(vistas);
    }
    g_list_free(ventanas);
    return hallada;
}

// Runs on the main thread. It keeps the job's promise but does not free the job, which stays with
// the listener thread.
void al_terminar_js(GObject* objeto, GAsyncResult* resultado, gpointer datos) {
    auto* trabajo = static_cast<Trabajo*>(datos);
    GError* error = nullptr;
    JSCValue* valor = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(objeto),
                                                                            resultado, &error);
    Respuesta r;
    if (valor == nullptr) {
        r = {500, error != nullptr ? error->message : "sin valor"};
        g_clear_error(&error);
    } else {
        // An undefined result, or one with no JSON form, is answered as the text "null", so the
        // body is always valid JSON on success.
        char* json = jsc_value_is_undefined(valor) ? nullptr : jsc_value_to_json(valor, 0);
        r.cuerpo = json != nullptr ? json : "null";
        g_free(json);
        g_object_unref(valor);
    }
    trabajo->promesa.set_value(std::move(r));
}

// Answers a JSON array of cookie names only, in the order WebKit returns them. For example,
// ["sesion","csrf"].
void al_leer_cookies(GObject* objeto, GAsyncResult* resultado, gpointer datos) {
    auto* trabajo = static_cast<Trabajo*>(datos);
    GError* error = nullptr;
    GList* cookies =
        webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(objeto), resultado, &error);
    Respuesta r;
    if (error != nullptr) {
        r = {500, error->message};
        g_clear_error(&error);
    } else {
        r.cuerpo = "[";
        for (GList* c = cookies; c != nullptr; c = c->next) {
            if (c != cookies) r.cuerpo += ",";
            r.cuerpo += escapar_json(soup_cookie_get_name(static_cast<SoupCookie*>(c->data)));
        }
        r.cuerpo += "]";
        // The returned list owns its cookies, so each one is freed with the list.
        g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    }
    trabajo->promesa.set_value(std::move(r));
}

std::string describir_ventanas() {
    std::string r = "[";
    GList* ventanas = gtk_window_list_toplevels();
    bool primera = true;
    for (GList* v = ventanas; v != nullptr; v = v->next) {
        GtkWindow* ventana = GTK_WINDOW(v->data);
        // Hidden windows and popups are left out, so menus and tooltips never appear in the
        // answer.
        if (!gtk_widget_get_visible(GTK_WIDGET(ventana)) ||
            gtk_window_get_window_type(ventana) != GTK_WINDOW_TOPLEVEL)
            continue;
        int ancho = 0, alto = 0;
        gtk_window_get_size(ventana, &ancho, &alto);
        const char* titulo = gtk_window_get_title(ventana);
        r += std::string(primera ? "" : ",") + "{\"titulo\":" + escapar_json(titulo ? titulo : "") +
             ",\"ancho\":" + std::to_string(ancho) + ",\"alto\":" + std::to_string(alto) +
             ",\"escala\":" + std::to_string(gtk_widget_get_scale_factor(GTK_WIDGET(ventana))) +
             ",\"vistas\":[";
        primera = false;
        GList* vistas = nullptr;
        reunir_vistas(GTK_WIDGET(ventana), &vistas);
        for (GList* w = vistas; w != nullptr; w = w->next) {
            GtkWidget* vista = GTK_WIDGET(w->data);
            GtkAllocation caja;
            gtk_widget_get_allocation(vista, &caja);
            int x = 0, y = 0;
            // x and y are the view's top-left corner in the window's coordinates.
            gtk_widget_translate_coordinates(vista, GTK_WIDGET(ventana), 0, 0, &x, &y);
            // Where the view is on the screen, for clicks in it.
            int rx = 0, ry = 0;
            // A view without its own GdkWindow draws in its parent's, whose origin is the parent's
            // corner, so the allocation offset is added. For example, origin (100,50) with
            // allocation (0,40) gives a screen position of (100,90).
            if (GdkWindow* propia = gtk_widget_get_window(vista)) {
                gdk_window_get_origin(propia, &rx, &ry);
                if (!gtk_widget_get_has_window(vista)) {
                    rx += caja.x;
                    ry += caja.y;
                }
            }
            const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(vista));
            r += std::string(w == vistas ? "" : ",") + "{\"uri\":" + escapar_json(uri ? uri : "") +
                 ",\"host\":" + escapar_json(host_de(uri)) + ",\"visible\":" +
                 (gtk_widget_is_visible(vista) && gtk_widget_get_mapped(vista) ? "true" : "false") +
                 ",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
                 ",\"pantalla_x\":" + std::to_string(rx) + ",\"pantalla_y\":" + std::to_string(ry) +
                 ",\"ancho\":" + std::to_string(caja.width) +
                 ",\"alto\":" + std::to_string(caja.height) + "}";
        }
        g_list_free(vistas);
        r += "]}";
    }
    g_list_free(ventanas);
    return r + "]";
}

// On the main thread: starts the request's work; the promise is kept by the callback.
gboolean en_hilo_principal(gpointer datos) {
    auto* trabajo = static_cast<Trabajo*>(datos);
    const Peticion& p = trabajo->peticion;
    if (p.metodo == "POST" && p.ruta == "/js") {
        WebKitWebView* vista = buscar_vista(parametro(p.consulta, "vista"));
        if (vista == nullptr) {
            trabajo->promesa.set_value({404, "no hay tal vista"});
        } else {
            // The body is run as the body of an async function with no arguments, so `return await
            // ...` inside it gives the awaited value.
            webkit_web_view_call_async_javascript_function(
                vista, p.cuerpo.c_str(), static_cast<gssize>(p.cuerpo.size()), nullptr, nullptr,
                nullptr, nullptr, al_terminar_js, trabajo);
        }
    } else if (p.metodo == "GET" && p.ruta == "/ventanas") {
        trabajo->promesa.set_value({200, describir_ventanas()});
    } else if (p.metodo == "GET" && p.ruta == "/cookies") {
        // The cookie store is reached through the interface view's web context, so a request fails
        // with 404 while that view is not mapped.
        WebKitWebView* vista = buscar_vista("app");
        if (vista == nullptr) {
            trabajo->promesa.set_value({404, "no hay ventana principal"});
        } else {
            WebKitWebsiteDataManager* datos_web =
                webkit_web_context_get_website_data_manager(webkit_web_view_get_context(vista));
            webkit_cookie_manager_get_cookies(
                webkit_website_data_manager_get_cookie_manager(datos_web),
                parametro(p.consulta, "url").c_str(), nullptr, al_leer_cookies, trabajo);
        }
    } else {
        trabajo->promesa.set_value({404, "orden desconocida"});
    }
    return G_SOURCE_REMOVE;
}

// Reads until the blank line that ends the headers; whatever came after it starts the body. For
// example, "POST /js?vista=app HTTP/1.1" gives metodo POST, ruta /js and consulta vista=app.
bool leer_peticion(int s, Peticion& p) {
    std::string datos;
    char bloque[4096];
    std::size_t fin;
    while ((fin = datos.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::read(s, bloque, sizeof bloque);
        if (n <= 0) return false;
        datos.append(bloque, static_cast<std::size_t>(n));
    }
    const std::string cabeza = datos.substr(0, fin);
    p.cuerpo = datos.substr(fin + 4);
    const auto e1 = cabeza.find(' ');
    const auto e2 = cabeza.find(' ', e1 + 1);
    // A request line without two spaces is rejected, and the listener answers 400.
    if (e1 == std::string::npos || e2 == std::string::npos) return false;
    p.metodo = cabeza.substr(0, e1);
    const std::string destino = cabeza.substr(e1 + 1, e2 - e1 - 1);
    const auto q = destino.find('?');
    p.ruta = destino.substr(0, q);
    if (q != std::string::npos) p.consulta = destino.substr(q + 1);
    std::size_t largo = 0;
    // Only these two spellings of the header are recognised. Without it the length is 0, and the
    // body is whatever arrived with the headers.
    for (const char* nombre : {"Content-Length: ", "content-length: "})
        if (auto i = cabeza.find(nombre); i != std::string::npos)
            largo = std::strtoul(cabeza.c_str() + i + std::strlen(nombre), nullptr, 10);
    while (p.cuerpo.size() < largo) {
        const ssize_t n = ::read(s, bloque, sizeof bloque);
        if (n <= 0) return false;
        p.cuerpo.append(bloque, static_cast<std::size_t>(n));
    }
    return true;
}

void escribir(int s, const std::string& datos) {
    std::size_t hecho = 0;
    while (hecho < datos.size()) {
        // MSG_NOSIGNAL turns a peer that has already hung up into an error return instead of
        // SIGPIPE, which would end the program. Writing stops at the first error.
        const ssize_t n = ::send(s, datos.data() + hecho, datos.size() - hecho, MSG_NOSIGNAL);
        if (n <= 0) return;
        hecho += static_cast<std::size_t>(n);
    }
}

// Serves one connection at a time on this detached thread; any accept failure other than EINTR
// ends the thread for good.
void escuchar(int oyente) {
    for (;;) {
        const int s = ::accept4(oyente, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0) {
            if (errno == EINTR) continue;
            return;
        }
        auto* trabajo = new Trabajo;
        Respuesta r{400, "petición mal formada"};
        if (leer_peticion(s, trabajo->peticion)) {
            auto futuro = trabajo->promesa.get_future();
            // Below GTK's layout and drawing, so that reading the window never holds them up.
            g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, en_hilo_principal, trabajo, nullptr);
            // Up to 120 seconds per request; a later connection waits behind this one.
            if (futuro.wait_for(std::chrono::seconds(120)) == std::future_status::ready) {
                r = futuro.get();
                delete trabajo;
            } else {
                // The main thread may still answer: the work is left to it.
                r = {504, "sin respuesta del hilo principal"};
            }
        } else {
            delete trabajo;
        }
        // The reason phrase is a fixed "R"; clients go by the status code. Connection: close
        // together with ::close marks the end of the body.
        escribir(s, "HTTP/1.1 " + std::to_string(r.estado) +
                        " R\r\nContent-Type: application/json\r\nContent-Length: " +
                        std::to_string(r.cuerpo.size()) + "\r\nConnection: close\r\n\r\n" +
                        r.cuerpo);
        ::close(s);
    }
}

// True only when the resolved path of the running executable equals the resolved path named by
// QUENLORA_EXTREMO_EJECUTABLE; WebKit's helper processes run other executables, so they get false.
bool es_el_programa() {
    const char* esperado = std::getenv("QUENLORA_EXTREMO_EJECUTABLE");
    char propio[PATH_MAX], real[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", propio, sizeof propio - 1);
    if (esperado == nullptr || n <= 0 || ::realpath(esperado, real) == nullptr) return false;
    // readlink does not add a terminator; the buffer was read one byte short to leave room for it.
    propio[n] = '\0';
    return std::strcmp(propio, real) == 0;
}

} // namespace

// Called by GTK when it loads the module. It returns at once and leaves the work to a thread, so
// start-up is not delayed.
extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
    const char* ruta = std::getenv("QUENLORA_EXTREMO_ORDENES");
    if (ruta == nullptr || !es_el_programa()) return;
    const int oyente = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un dir{};
    dir.sun_family = AF_UNIX;
    // Longer paths are cut to fit sun_path, and the last byte is kept as the terminator.
    std::strncpy(dir.sun_path, ruta, sizeof dir.sun_path - 1);
    // A later start of the program, which hands its link over and ends, finds the socket
    // taken by the running one and stays silent.
    if (oyente < 0 || ::bind(oyente, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 ||
        ::listen(oyente, 8) != 0) {
        if (oyente >= 0) ::close(oyente);
        return;
    }
    // The thread and the socket live until the process ends; nothing closes the listener.
    std::thread(escuchar, oyente).detach();
}
