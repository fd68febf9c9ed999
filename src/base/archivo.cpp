#include "base/archivo.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/descriptor.hpp"

namespace quenlora::archivo {

std::expected<std::string, std::string> leer(const std::filesystem::path& ruta) {
    Descriptor d(::open(ruta.c_str(), O_RDONLY | O_CLOEXEC));
    if (!d.valido()) return std::unexpected(texto_del_sistema(errno));
    std::string contenido;
    char bloque[65536];
    for (;;) {
        const ssize_t n = ::read(d.get(), bloque, sizeof bloque);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(texto_del_sistema(errno));
        }
        if (n == 0) break;
        contenido.append(bloque, static_cast<std::size_t>(n));
    }
    return contenido;
}

std::expected<void, std::string> escribir_atomico(const std::filesystem::path& ruta,
                                                  std::string_view contenido) {
    struct stat actual {};
    const bool existe = ::stat(ruta.c_str(), &actual) == 0;
    if (existe && S_ISDIR(actual.st_mode)) return std::unexpected(texto_del_sistema(EISDIR));
    if (existe && ::access(ruta.c_str(), W_OK) != 0)
        return std::unexpected(texto_del_sistema(errno));

    // A name of our own (not mkstemp's 0600 file) so a new file gets the usual 0666 & ~umask.
    static std::atomic<unsigned> contador{0};
    std::string plantilla;
    Descriptor d;
    for (int intento = 0; !d.valido(); ++intento) {
        plantilla = ruta.string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                    std::to_string(contador.fetch_add(1));
        d = Descriptor(::open(plantilla.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!d.valido() && (errno != EEXIST || intento > 100))
            return std::unexpected(texto_del_sistema(errno));
    }
    auto fallar = [&](int e) {
        ::unlink(plantilla.c_str());
        return std::unexpected(texto_del_sistema(e));
    };
    // Keep the permissions of the file being replaced.
    if (existe && ::fchmod(d.get(), actual.st_mode & 07777) != 0) return fallar(errno);
    std::size_t escrito = 0;
    while (escrito < contenido.size()) {
        const ssize_t n = ::write(d.get(), contenido.data() + escrito, contenido.size() - escrito);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fallar(errno);
        }
        escrito += static_cast<std::size_t>(n);
    }
    if (::fsync(d.get()) != 0) return fallar(errno);
    if (d.cerrar() != 0) return fallar(errno);
    if (::rename(plantilla.c_str(), ruta.c_str()) != 0) return fallar(errno);
    return {};
}

std::string texto_del_sistema(int e) {
    return std::string(std::strerror(e)) + " (os error " + std::to_string(e) + ")";
}

std::expected<void, std::string> crear_carpetas(const std::filesystem::path& ruta) {
    std::error_code ec;
    std::filesystem::create_directories(ruta, ec);
    if (ec) return std::unexpected(texto_del_sistema(ec.value()));
    return {};
}

} // namespace quenlora::archivo
