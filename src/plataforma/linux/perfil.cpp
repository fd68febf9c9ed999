/*
 * Builds the profile's WebKit data manager, either on disk or in memory only, and a web context
 * over it. Cookie reading and clearing are asynchronous. Each passes its callback to WebKit as a
 * heap-allocated std::function through the user-data pointer. The completion lambda takes that
 * function back into a unique_ptr, so it is freed after it runs on either path.
 */
#include "plataforma/linux/perfil.hpp"

#include <memory>
#include <system_error>

#include <libsoup/soup.h>

namespace quenlora::escritorio {
namespace {

// Takes ownership of the error, frees it, and falls back to a fixed text when there is no error.
std::string texto_de(GError* error) {
    std::string texto = error != nullptr ? error->message : "error desconocido";
    if (error != nullptr) g_error_free(error);
    return texto;
}

} // namespace

Perfil::Perfil(const std::expected<std::filesystem::path, std::string>& datos) {
    if (datos) {
        const std::string base = (*datos / "perfil").string();
        const std::string cache = (*datos / "perfil-cache").string();
        // The cookie database is opened before WebKit makes any folder of its own.
        std::error_code ec;
        // A failure here is held in ec and ignored; the manager is still created over that path.
        std::filesystem::create_directories(base, ec);
        datos_ = webkit_website_data_manager_new("base-data-directory", base.c_str(),
                                                 "base-cache-directory", cache.c_str(), nullptr);
        persistente_ = true;
    } else {
        datos_ = webkit_website_data_manager_new_ephemeral();
    }
    // The context holds onto the manager; the destructor releases the context first, then the
    // manager.
    contexto_ = webkit_web_context_new_with_website_data_manager(datos_);
    // Cookies are kept in the profile's own database, never only in memory.
    if (persistente_) {
        // The *datos dereference is reached only when persistente_ is true, which is set only when
        // datos holds a path.
        const std::string cookies = (*datos / "perfil" / "cookies.sqlite").string();
        webkit_cookie_manager_set_persistent_storage(
            webkit_website_data_manager_get_cookie_manager(datos_), cookies.c_str(),
            WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
}

Perfil::~Perfil() {
    g_object_unref(contexto_);
    g_object_unref(datos_);
}

void Perfil::cookies(const std::string& direccion, AlTenerCookies al_tener) {
    auto* pendiente = new AlTenerCookies(std::move(al_tener));
    webkit_cookie_manager_get_cookies(
        webkit_website_data_manager_get_cookie_manager(datos_), direccion.c_str(), nullptr,
        [](GObject* fuente, GAsyncResult* resultado, void* datos) {
            std::unique_ptr<AlTenerCookies> al_tener(static_cast<AlTenerCookies*>(datos));
            GError* error = nullptr;
            GList* lista = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(fuente),
                                                                    resultado, &error);
            // On failure the list is not read, and only the error's text reaches the caller.
            if (error != nullptr) return (*al_tener)(std::unexpected(texto_de(error)));
            std::vector<Cookie> cookies;
            for (GList* l = lista; l != nullptr; l = l->next) {
                auto* c = static_cast<SoupCookie*>(l->data);
                cookies.push_back({soup_cookie_get_name(c), soup_cookie_get_value(c)});
            }
            // Every SoupCookie in the list, and the list itself, is freed once its name and value
            // have been read.
            g_list_free_full(lista, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
            (*al_tener)(std::move(cookies));
        },
        pendiente);
}

void Perfil::borrar_todo(AlBorrar al_borrar) {
    auto* pendiente = new AlBorrar(std::move(al_borrar));
    // Passing a timespan of 0 clears the data of every age, not only recent data, for every kind
    // of data.
    webkit_website_data_manager_clear(
        datos_, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
        [](GObject* fuente, GAsyncResult* resultado, void* datos) {
            std::unique_ptr<AlBorrar> al_borrar(static_cast<AlBorrar*>(datos));
            GError* error = nullptr;
            // A false result means an error was set, and its text is what the caller receives.
            if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(fuente),
                                                          resultado, &error))
                return (*al_borrar)(std::unexpected(texto_de(error)));
            (*al_borrar)({});
        },
        pendiente);
}

} // namespace quenlora::escritorio
