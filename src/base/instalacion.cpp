/*
 * Installs an update by unpacking a ustar archive held in memory into a hidden sibling of the
 * program's folder and swapping it in. recorrer walks the archive's 512-byte headers, checking
 * checksum, size and every path, and hands each entry either to desempaquetar, which writes and
 * syncs it, or to leer_archivo, which picks out one file. preparar clears leftovers of earlier
 * installs, checks the marker file and the writable parent folder, then unpacks and checks the new
 * folder. cambiar swaps the two folders, atomically where the file system allows, and deletes the
 * old program; instalar runs preparar then cambiar.
 */
#include "base/instalacion.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/archivo.hpp"
#include "base/cripto.hpp"

namespace quenlora::instalacion {
namespace {

namespace fs = std::filesystem;
using Hecho = std::expected<void, std::string>;

// The ustar block size: every header takes one block, and each entry's data is padded to a whole
// number of blocks.
constexpr std::size_t bloque = 512;
// A folder of the program never holds more than this, whatever a package claims.
constexpr std::size_t maximo_de_entradas = 10'000;

std::unexpected<std::string> fallo(std::string texto) {
    return std::unexpected("the update package cannot be installed: " + std::move(texto));
}

std::unexpected<std::string> fallo_del_sistema(std::string_view que, int e) {
    return fallo(std::string(que) + ": " + archivo::texto_del_sistema(e));
}

// A NUL-ended field of a header.
std::string_view campo(std::string_view cabecera, std::size_t desde, std::size_t largo) {
    // "bin/q" followed by NULs gives "bin/q"; a field that fills all its bytes has no NUL and is
    // kept whole.
    auto c = cabecera.substr(desde, largo);
    return c.substr(0, c.find('\0'));
}

// The field "0000644 " is trimmed to "0000644" and read in base 8 as 420. A blank field reads as
// 0, and any non-octal character fails.
std::optional<std::uint64_t> octal(std::string_view c) {
    while (!c.empty() && (c.back() == ' ' || c.back() == '\0'))
        c.remove_suffix(1);
    while (!c.empty() && c.front() == ' ')
        c.remove_prefix(1);
    std::uint64_t n = 0;
    if (c.empty()) return 0;
    auto [fin, error] = std::from_chars(c.data(), c.data() + c.size(), n, 8);
    if (error != std::errc() || fin != c.data() + c.size()) return std::nullopt;
    return n;
}

bool suma_correcta(std::string_view cabecera, std::uint64_t anunciada) {
    std::uint64_t suma = 0;
    // The eight checksum bytes, 148 to 155, count as spaces because the field cannot include its
    // own value. The header must be a full block, which recorrer always provides.
    for (std::size_t i = 0; i < bloque; ++i)
        suma += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(cabecera[i]);
    return suma == anunciada;
}

// A relative path of plain names only, never leaving the folder.
std::optional<fs::path> ruta_segura(std::string_view nombre) {
    // "./bin/quen/" becomes "bin/quen"; "a//b", "a/../b" and "/etc/x" are refused.
    while (!nombre.empty() && nombre.back() == '/')
        nombre.remove_suffix(1);
    if (nombre.starts_with("./")) nombre.remove_prefix(2);
    if (nombre.empty() || nombre.front() == '/') return std::nullopt;
    fs::path ruta;
    while (!nombre.empty()) {
        auto barra = nombre.find('/');
        auto parte = nombre.substr(0, barra);
        if (parte.empty() || parte == "." || parte == "..") return std::nullopt;
        ruta /= fs::path(std::string(parte));
        if (barra == std::string_view::npos) break;
        nombre.remove_prefix(barra + 1);
    }
    return ruta;
}

// O_EXCL refuses a path that already exists, so a second entry of the same name fails the install,
// and O_NOFOLLOW refuses a symbolic link as the last component. The loop retries after EINTR and
// continues after short writes.
Hecho escribir_archivo(const fs::path& ruta, std::string_view contenido, bool ejecutable) {
    int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    ejecutable ? 0755 : 0644);
    if (fd < 0) return fallo_del_sistema(ruta.filename().string(), errno);
    std::size_t escrito = 0;
    while (escrito < contenido.size()) {
        const ssize_t n = ::write(fd, contenido.data() + escrito, contenido.size() - escrito);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            return fallo_del_sistema(ruta.filename().string(), e);
        }
        escrito += static_cast<std::size_t>(n);
    }
    // The switch must find every byte on disk, or a crash after it could leave a torn program.
    const int e = ::fsync(fd) != 0 ? errno : 0;
    if (::close(fd) != 0 || e != 0) return fallo_del_sistema(ruta.filename().string(), e);
    return {};
}

// Syncing a folder makes the names created in it durable, not only the files' contents.
Hecho sincronizar_carpeta(const fs::path& ruta) {
    int fd = ::open(ruta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fallo_del_sistema(ruta.filename().string(), errno);
    const int e = ::fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    if (e != 0) return fallo_del_sistema(ruta.filename().string(), e);
    return {};
}

// One entry of an archive, its path already checked to stay inside the folder.
struct Entrada {
    std::string nombre;
    fs::path ruta;
    // The ustar type flag byte at offset 156.
    char tipo;
    std::uint64_t modo;
    // A view into the package, valid only while the package's bytes live.
    std::string_view datos;
};

// Hands each entry of the archive to `visitar`, in order, until the end block; the first
// failure (of the archive or of `visitar`) ends the walk.
template <class Visitar> Hecho recorrer(std::string_view paquete, Visitar visitar) {
    std::size_t pos = 0;
    std::size_t entradas = 0;
    while (true) {
        // Every header needs a full block, so an archive without a terminating zero block fails
        // here.
        if (pos + bloque > paquete.size()) return fallo("the archive ends too early");
        const std::string_view cabecera = paquete.substr(pos, bloque);
        pos += bloque;
        // The first all-zero block ends the walk; anything after it is ignored.
        if (cabecera.find_first_not_of('\0') == std::string_view::npos) return {};
        // Counted before the checks, so a run of damaged headers also stops at the limit.
        if (++entradas > maximo_de_entradas) return fallo("the archive has too many entries");

        auto suma = octal(campo(cabecera, 148, 8));
        auto tamano = octal(campo(cabecera, 124, 12));
        auto modo = octal(campo(cabecera, 100, 8));
        if (!suma || !tamano || !modo || !suma_correcta(cabecera, *suma))
            return fallo("the archive has a damaged header");
        // The size is checked against the bytes left before any data is taken.
        if (*tamano > paquete.size() - pos) return fallo("the archive ends too early");
        std::string nombre(campo(cabecera, 0, 100));
        // For ustar archives, a prefix at offset 345 is joined before the name: prefix "lib/share"
        // and name "x" give "lib/share/x".
        if (campo(cabecera, 257, 5) == "ustar") {
            if (auto prefijo = campo(cabecera, 345, 155); !prefijo.empty())
                nombre = std::string(prefijo) + "/" + nombre;
        }
        auto ruta = ruta_segura(nombre);
        if (!ruta) return fallo("the entry \"" + nombre + "\" points outside the program's folder");
        const std::string_view datos = paquete.substr(pos, *tamano);
        // Skips the padding: a 10-byte entry advances 512, an empty one 0, a 513-byte one 1024.
        pos += (*tamano + bloque - 1) / bloque * bloque;
        if (auto hecho =
                visitar(Entrada{std::move(nombre), std::move(*ruta), cabecera[156], *modo, datos});
            !hecho)
            return hecho;
    }
}

bool es_archivo(char tipo) {
    // '0' is a regular file, and NUL is the older form of the same.
    return tipo == '0' || tipo == '\0';
}

// Folders and regular files are written; any other type, such as a link or a device, fails the
// whole unpack. Afterwards the destination and every folder named by an entry are synced.
Hecho desempaquetar(std::string_view paquete, const fs::path& destino) {
    std::vector<fs::path> carpetas{destino};
    auto hecho = recorrer(paquete, [&](const Entrada& e) -> Hecho {
        const fs::path completa = destino / e.ruta;
        std::error_code ec;
        if (e.tipo == '5') {
            fs::create_directories(completa, ec);
            if (ec) return fallo_del_sistema(e.nombre, ec.value());
            carpetas.push_back(completa);
        } else if (es_archivo(e.tipo)) {
            fs::create_directories(completa.parent_path(), ec);
            if (ec) return fallo_del_sistema(e.nombre, ec.value());
            return escribir_archivo(completa, e.datos, (e.modo & 0111) != 0);
        } else {
            return fallo("the entry \"" + e.nombre + "\" is not a file or a folder");
        }
        return {};
    });
    if (!hecho) return hecho;
    for (const auto& c : carpetas)
        if (auto sincronizada = sincronizar_carpeta(c); !sincronizada) return sincronizada;
    return {};
}

std::string prefijo_de_nuevas(const fs::path& carpeta) {
    // For the folder /opt/quen this gives ".quen.nueva-", a hidden name next to it.
    return "." + carpeta.filename().string() + ".nueva-";
}

// Folders left by installs that never reached their switch. An install stopped between the
// two renames of the fallback switch left the old program aside: it goes back first.
void quitar_restos(const fs::path& carpeta) {
    std::error_code ec;
    const std::string prefijo = prefijo_de_nuevas(carpeta);
    // A missing folder with a ".anterior" leftover means a fallback switch stopped between its
    // renames; the old program is put back before anything is removed.
    if (!fs::exists(carpeta, ec))
        for (const auto& e : fs::directory_iterator(carpeta.parent_path(), ec)) {
            const auto nombre = e.path().filename().string();
            if (nombre.starts_with(prefijo) && nombre.ends_with(".anterior")) {
                ::rename(e.path().c_str(), carpeta.c_str());
                break;
            }
        }
    // Then every name with the prefix is deleted, failed unpacks included. Errors are ignored:
    // leftovers only waste space.
    for (const auto& e : fs::directory_iterator(carpeta.parent_path(), ec))
        if (e.path().filename().string().starts_with(prefijo)) fs::remove_all(e.path(), ec);
}

bool es_ejecutable(const fs::path& ruta) {
    struct stat s {};
    // lstat, so a symbolic link never counts; only the owner's execute bit is checked.
    return ::lstat(ruta.c_str(), &s) == 0 && S_ISREG(s.st_mode) && (s.st_mode & 0100) != 0;
}

} // namespace

std::expected<void, NoActualizable> admite_actualizaciones(const fs::path& carpeta) {
    using enum NoActualizable::Causa;
    // Only a folder the program owns alone is replaced whole, never one it shares (a system
    // folder of executables).
    struct stat s {};
    // stat follows links, so the marker may be a link to a regular file. A missing marker means
    // sin_marca; an error such as EACCES is kept with its errno.
    if (::stat((carpeta / archivo_de_marca).c_str(), &s) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return std::unexpected(NoActualizable{sin_marca, carpeta});
        return std::unexpected(NoActualizable{marca_ilegible, carpeta, error});
    }
    if (!S_ISREG(s.st_mode)) return std::unexpected(NoActualizable{marca_no_es_archivo, carpeta});
    // Both ways of switching rename entries inside the parent folder, so it must be writable.
    if (::access(carpeta.parent_path().c_str(), W_OK) != 0)
        return std::unexpected(NoActualizable{contenedora_cerrada, carpeta.parent_path(), errno});
    return {};
}

std::string texto(const NoActualizable& motivo) {
    const std::string marca{archivo_de_marca};
    std::string t = "the program's folder is not an updatable install: ";
    switch (motivo.causa) {
    case NoActualizable::Causa::sin_marca:
        return t + "it holds no " + marca + " file";
    case NoActualizable::Causa::marca_ilegible:
        return t + "its " + marca +
               " file cannot be read: " + archivo::texto_del_sistema(motivo.error);
    case NoActualizable::Causa::marca_no_es_archivo:
        return t + "its " + marca + " is not a file";
    case NoActualizable::Causa::contenedora_cerrada:
        return t + "the folder around it, " + motivo.carpeta.string() +
               ", cannot be written: " + archivo::texto_del_sistema(motivo.error);
    }
    // Reached only for a cause value outside the listed ones.
    return t;
}

// Walks up from the program's folder: for /a/b/bin/q it tries /a/b/bin, /a/b, /a and /. The first
// folder whose build file names the program is returned.
std::optional<fs::path> carpeta_de_compilacion(const fs::path& programa) {
    std::error_code ec;
    for (fs::path carpeta = programa.parent_path(); !carpeta.empty();
         carpeta = carpeta.parent_path()) {
        auto nombrado = archivo::leer(carpeta / archivo_de_la_compilacion);
        if (nombrado) {
            while (!nombrado->empty() && (nombrado->back() == '\n' || nombrado->back() == '\r'))
                nombrado->pop_back();
            // fs::equivalent compares file identity, so the named path may be spelled differently;
            // a path that does not exist gives false.
            if (fs::equivalent(*nombrado, programa, ec)) return carpeta;
        }
        // The parent of the root is the root itself, so the walk ends there.
        if (carpeta == carpeta.parent_path()) break;
    }
    return std::nullopt;
}

std::expected<std::optional<std::string>, std::string> leer_archivo(std::string_view paquete,
                                                                    std::string_view nombre) {
    std::optional<std::string> hallado;
    const fs::path buscada{std::string(nombre)};
    auto hecho = recorrer(paquete, [&](const Entrada& e) -> Hecho {
        // The first one is what an install writes: a second of the same name fails there.
        if (!hallado && es_archivo(e.tipo) && e.ruta == buscada) hallado = std::string(e.datos);
        return {};
    });
    if (!hecho) return std::unexpected(hecho.error());
    return hallado;
}

std::expected<fs::path, std::string> preparar(std::string_view paquete, const fs::path& carpeta,
                                              std::string_view programa) {
    std::error_code ec;
    // Leftovers go first, so an old program stopped mid-switch is back in place before the folder
    // is checked.
    quitar_restos(carpeta);
    if (auto admite = admite_actualizaciones(carpeta); !admite) return fallo(texto(admite.error()));

    // A sibling folder keeps both renames on one file system; the 9 random bytes give 12 Base64
    // characters.
    fs::path nueva = carpeta.parent_path() /
                     (prefijo_de_nuevas(carpeta) + cripto::base64_url(cripto::bytes_aleatorios(9)));
    // mkdir fails on an existing name, so a collision stops the install instead of mixing folders.
    if (::mkdir(nueva.c_str(), 0755) != 0) return fallo_del_sistema("new folder", errno);
    auto hecho = desempaquetar(paquete, nueva);
    if (hecho && !es_ejecutable(nueva / programa))
        hecho = fallo("the package holds no program \"" + std::string(programa) + "\"");
    if (hecho && !fs::is_regular_file(nueva / archivo_de_marca, ec))
        hecho = fallo("the package holds no \"" + std::string(archivo_de_marca) + "\"");
    // On any failure the partial folder is deleted and the installed program is left untouched.
    if (!hecho) {
        fs::remove_all(nueva, ec);
        return std::unexpected(hecho.error());
    }
    return nueva;
}

Hecho cambiar(const fs::path& nueva, const fs::path& carpeta) {
    // RENAME_EXCHANGE swaps both names in one step, leaving the old program at nueva. EINVAL or
    // ENOSYS means the file system or kernel lacks the exchange.
    if (::renameat2(AT_FDCWD, nueva.c_str(), AT_FDCWD, carpeta.c_str(), RENAME_EXCHANGE) != 0) {
        // A file system without an atomic exchange: move the old folder aside, the new one in,
        // and the old one back should the second rename fail.
        if (errno != EINVAL && errno != ENOSYS) return fallo_del_sistema("switch", errno);
        const fs::path aparte = nueva.string() + ".anterior";
        if (::rename(carpeta.c_str(), aparte.c_str()) != 0)
            return fallo_del_sistema("switch", errno);
        if (::rename(nueva.c_str(), carpeta.c_str()) != 0) {
            const int e = errno;
            ::rename(aparte.c_str(), carpeta.c_str());
            return fallo_del_sistema("switch", e);
        }
        // Moving the old folder to nueva lets the removal below delete it; should that rename
        // fail, it is deleted where it is.
        if (::rename(aparte.c_str(), nueva.c_str()) != 0) {
            std::error_code ec;
            fs::remove_all(aparte, ec);
        }
    }
    (void)sincronizar_carpeta(carpeta.parent_path());
    // The running program keeps its open image; the old files are no longer needed on disk.
    std::error_code ec;
    fs::remove_all(nueva, ec);
    return {};
}

// Nothing in the program's folder changes until preparar has produced a complete, checked new
// folder.
Hecho instalar(std::string_view paquete, const fs::path& carpeta, std::string_view programa) {
    auto nueva = preparar(paquete, carpeta, programa);
    if (!nueva) return std::unexpected(nueva.error());
    return cambiar(*nueva, carpeta);
}

} // namespace quenlora::instalacion
