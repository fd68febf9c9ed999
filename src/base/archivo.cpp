/*
 * POSIX file helpers: whole reads that retry interrupted reads, atomic replacement through a
 * uniquely named temporary file in the same folder, a sweep of temporaries left by dead writers, a
 * read-only test and folder creation. Errors come back as the text of `texto_del_sistema`.
 * `escribir_atomico` writes names of the form "PATH.tmp-PID-N", and `proceso_del_temporal` parses
 * exactly that form, so the two must change together.
 */
#include "base/archivo.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "base/descriptor.hpp"

namespace quenlora::archivo {
namespace {

constexpr std::string_view marca_temporal = ".tmp-";

bool son_cifras(std::string_view texto) {
    return !texto.empty() && texto.find_first_not_of("0123456789") == std::string_view::npos;
}

// The writer's process id of a name "NAME.tmp-PID-N", or none for any other name.
std::optional<pid_t> proceso_del_temporal(std::string_view nombre) {
    // rfind takes the last marker, so "a.tmp-1-2.tmp-33-4" yields 33. A marker at position 0
    // rejects names that are only a suffix, such as ".tmp-12-3".
    const auto marca = nombre.rfind(marca_temporal);
    if (marca == std::string_view::npos || marca == 0) return std::nullopt;
    const std::string_view resto = nombre.substr(marca + marca_temporal.size());
    const auto guion = resto.find('-');
    if (guion == std::string_view::npos) return std::nullopt;
    const std::string_view pid = resto.substr(0, guion);
    // Example: "cfg.json.tmp-4812-7" gives pid "4812" and counter "7". Both parts must be
    // non-empty digits. At most nine digits keeps the value within a 32-bit pid_t.
    if (!son_cifras(pid) || !son_cifras(resto.substr(guion + 1)) || pid.size() > 9)
        return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

bool sigue_vivo(pid_t pid) {
    // Signal 0 only tests for the process. EPERM means the process exists but belongs to another
    // user, so it still counts as alive. Requiring pid > 0 stops kill from addressing a process
    // group.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

} // namespace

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
    // stat runs before the temporary file is created, so its mode can be copied later. A
    // write-protected existing file is refused because rename only needs write access to the
    // folder and would otherwise replace it.
    struct stat actual {};
    const bool existe = ::stat(ruta.c_str(), &actual) == 0;
    if (existe && S_ISDIR(actual.st_mode)) return std::unexpected(texto_del_sistema(EISDIR));
    if (existe && ::access(ruta.c_str(), W_OK) != 0)
        return std::unexpected(texto_del_sistema(errno));

    // A name of our own (not mkstemp's 0600 file) so a new file gets the usual 0666 & ~umask.
    static std::atomic<unsigned> contador{0};
    std::string plantilla;
    Descriptor d;
    // O_EXCL fails when the name already exists; such a clash retries with the next counter value,
    // up to about a hundred tries. Any other error stops at once.
    for (int intento = 0; !d.valido(); ++intento) {
        plantilla = ruta.string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                    std::to_string(contador.fetch_add(1));
        d = Descriptor(::open(plantilla.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!d.valido() && (errno != EEXIST || intento > 100))
            return std::unexpected(texto_del_sistema(errno));
    }
    // Removes the temporary file before reporting, so no failure path leaves a partial file
    // behind.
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
    // The content reaches the disk before the rename makes the name point at it, so a crash cannot
    // leave the new name over unflushed bytes.
    if (::fsync(d.get()) != 0) return fallar(errno);
    if (d.cerrar() != 0) return fallar(errno);
    if (::rename(plantilla.c_str(), ruta.c_str()) != 0) return fallar(errno);
    return {};
}

std::size_t quitar_temporales_abandonados(const std::filesystem::path& carpeta) {
    std::error_code ec;
    std::filesystem::directory_iterator it(carpeta, ec);
    if (ec) return 0;
    std::size_t quitados = 0;
    // An error while advancing ends the sweep, and the remaining entries are not examined.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const auto pid = proceso_del_temporal(it->path().filename().string());
        std::error_code ec_entrada;
        // Names that do not parse, files of live writers, and entries that are not regular files
        // (or whose type cannot be read) are left alone.
        if (!pid || sigue_vivo(*pid) || !it->is_regular_file(ec_entrada)) continue;
        if (std::filesystem::remove(it->path(), ec_entrada)) ++quitados;
    }
    return quitados;
}

std::string texto_del_sistema(int e) {
    return std::string(std::strerror(e)) + " (os error " + std::to_string(e) + ")";
}

bool es_de_solo_lectura(const std::filesystem::path& carpeta) {
    // Climbs to the nearest existing ancestor: for "/data/new/sub" with only "/data" present,
    // "/data" is tested.
    std::filesystem::path ruta = carpeta;
    std::error_code ec;
    while (!std::filesystem::exists(ruta, ec) && ruta.has_relative_path() &&
           ruta != ruta.parent_path())
        ruta = ruta.parent_path();
    struct statvfs datos {};
    if (::statvfs(ruta.c_str(), &datos) == 0 && (datos.f_flag & ST_RDONLY) != 0) return true;
    if (::access(ruta.c_str(), W_OK) == 0) return false;
    // Other access errors (a missing path, for one) answer false, so only permission or read-only
    // failures count.
    return errno == EACCES || errno == EROFS || errno == EPERM;
}

std::expected<void, std::string> crear_carpetas(const std::filesystem::path& ruta) {
    std::error_code ec;
    std::filesystem::create_directories(ruta, ec);
    if (ec) return std::unexpected(texto_del_sistema(ec.value()));
    return {};
}

} // namespace quenlora::archivo
