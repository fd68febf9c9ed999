/*
 * Hands addresses and files to the desktop's default handlers through GIO, converting local paths
 * to file URIs first. Revealing a file tries the file manager's ShowItems call on the session bus
 * and, if that fails, opens the parent folder instead. Content types are guessed from the file's
 * name together with its first 16 KiB.
 */
#include "plataforma/linux/abridor_gio.hpp"

#include <gio/gio.h>

#include <fstream>

namespace quenlora::escritorio {
namespace {

// On failure, returns GIO's own message when it gave one, else a fixed text; the error is freed
// only after its text is copied.
std::expected<void, std::string> lanzar(const char* uri) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri, nullptr, &error)) return {};
    std::string texto = error != nullptr ? error->message : "no se pudo abrir";
    if (error != nullptr) g_error_free(error);
    return std::unexpected(texto);
}

// g_file_get_uri allocates its result, so the text is copied before it and the GFile are released.
std::string uri_de_archivo(const std::filesystem::path& ruta) {
    GFile* archivo = g_file_new_for_path(ruta.c_str());
    char* uri = g_file_get_uri(archivo);
    std::string texto = uri;
    g_free(uri);
    g_object_unref(archivo);
    return texto;
}

// org.freedesktop.FileManager1.ShowItems: the file manager opens the folder with the file
// selected.
bool pedir_al_gestor_de_archivos(const std::string& uri) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        g_clear_error(&error);
        return false;
    }
    const char* uris[] = {uri.c_str(), nullptr};
    // Blocks for at most 5000 ms. Any failure, of the bus or the call, answers false so the caller
    // can fall back; the reply's content is never read.
    GVariant* respuesta = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    g_object_unref(bus);
    if (respuesta == nullptr) {
        g_clear_error(&error);
        return false;
    }
    g_variant_unref(respuesta);
    return true;
}

} // namespace

std::expected<void, std::string> AbridorGio::abrir_direccion(const std::string& direccion) {
    return lanzar(direccion.c_str());
}

std::expected<void, std::string> AbridorGio::mostrar_en_carpeta(const std::filesystem::path& ruta) {
    std::error_code ec;
    if (ruta.empty() || !std::filesystem::exists(ruta, ec))
        return std::unexpected("no existe " + ruta.string());
    if (pedir_al_gestor_de_archivos(uri_de_archivo(ruta))) return {};
    return lanzar(uri_de_archivo(ruta.parent_path()).c_str());
}

std::expected<void, std::string> AbridorGio::abrir_archivo(const std::filesystem::path& ruta) {
    return lanzar(uri_de_archivo(ruta).c_str());
}

std::optional<std::string> AbridorGio::tipo_de_contenido(const std::filesystem::path& ruta) {
    // As much of the start as the type database's content rules look at.
    constexpr std::size_t muestra = std::size_t{16} * 1024;
    std::ifstream archivo(ruta, std::ios::binary);
    if (!archivo) return std::nullopt;
    std::string inicio(muestra, '\0');
    archivo.read(inicio.data(), static_cast<std::streamsize>(muestra));
    // A file shorter than the sample sets eof and fail, which is expected; only bad() means a read
    // error. gcount then trims the buffer, so a 300-byte file yields 300 bytes.
    if (archivo.bad()) return std::nullopt;
    inicio.resize(static_cast<std::size_t>(archivo.gcount()));
    gchar* tipo = g_content_type_guess(ruta.c_str(), reinterpret_cast<const guchar*>(inicio.data()),
                                       inicio.size(), nullptr);
    if (tipo == nullptr) return std::nullopt;
    // On Linux the content type is the MIME type itself.
    gchar* mime = g_content_type_get_mime_type(tipo);
    // Falls back to the content type itself when it has no MIME type.
    std::string texto = mime != nullptr ? mime : tipo;
    g_free(mime);
    g_free(tipo);
    return texto;
}

} // namespace quenlora::escritorio
