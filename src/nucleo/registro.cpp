/*
 * Appends cleaned lines to the log file, each a UTC timestamp, a bracketed origin tag and the
 * text. Before each append, anotar_registro reads the whole file, and once it is past
 * tamano_maximo it rewrites the file atomically with only the tail after a line break, which keeps
 * the file bounded. The line then goes in with a single O_APPEND write.
 */
#include "nucleo/registro.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "base/archivo.hpp"
#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace quenlora::registro {
namespace {

// The last two decimal digits of v, zero-padded: 7 gives "07".
std::string dos(unsigned v) {
    return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

} // namespace

std::string sello_de_tiempo(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    auto segundos = floor<seconds>(t);
    // floor rounds toward the past, so even a fraction of a second before the epoch gives a
    // negative count and is clamped.
    if (segundos.time_since_epoch().count() < 0) segundos = sys_seconds{};
    const auto dias = floor<days>(segundos);
    const year_month_day fecha{dias};
    const hh_mm_ss hora{segundos - dias};
    std::string anio = std::to_string(static_cast<int>(fecha.year()));
    // Padding only lengthens, so a year past 9999 keeps all its digits.
    if (anio.size() < 4) anio.insert(0, 4 - anio.size(), '0');
    return anio + "-" + dos(static_cast<unsigned>(fecha.month())) + "-" +
           dos(static_cast<unsigned>(fecha.day())) + "T" +
           dos(static_cast<unsigned>(hora.hours().count())) + ":" +
           dos(static_cast<unsigned>(hora.minutes().count())) + ":" +
           dos(static_cast<unsigned>(hora.seconds().count())) + "Z";
}

std::string limpiar_origen(std::string_view origen) {
    std::string limpio;
    for (char c : origen) {
        // The cap counts kept characters only, so dropped ones do not use it up: "a.b" keeps "ab".
        if (limpio.size() == 24) break;
        if (ascii::es_alfanumerico(c) || c == '_' || c == '-') limpio.push_back(c);
    }
    return limpio.empty() ? "app" : limpio;
}

std::string limpiar_texto(std::string_view texto) {
    std::string sin_controles;
    sin_controles.reserve(texto.size());
    for (char32_t c : utf8::Escalares(texto))
        utf8::anadir(sin_controles, utf8::es_control(c) ? U' ' : c);
    std::string unido;
    for (auto pieza : utf8::dividir_en_blancos(sin_controles)) {
        if (!unido.empty()) unido.push_back(' ');
        unido.append(pieza);
    }
    // Cut after joining, so the limit applies to the collapsed text.
    return std::string(utf8::cortar(unido, 600));
}

std::optional<std::string> parte_tras_corte(std::string_view contenido) {
    if (contenido.size() <= tamano_maximo) return std::nullopt;
    // A 204801-byte file starts the search at byte 102401.
    std::size_t inicio = contenido.size() - tamano_tras_corte;
    // Skips UTF-8 continuation bytes (10xxxxxx), so the search starts on a character boundary.
    while (inicio < contenido.size() &&
           (static_cast<unsigned char>(contenido[inicio]) & 0xC0) == 0x80) {
        ++inicio;
    }
    const auto salto = contenido.find('\n', inicio);
    // With no line break in the tail, nothing is kept and the file is emptied.
    if (salto == std::string_view::npos) return std::string();
    return std::string(contenido.substr(salto + 1));
}

std::expected<void, ErrorApp> anotar_registro(const Carpetas& carpetas, const Reloj& reloj,
                                              std::string_view origen, std::string_view texto) {
    if (!carpetas.registros) return std::unexpected(ErrorApp::interno(carpetas.registros.error()));
    const auto& carpeta = *carpetas.registros;
    if (auto r = archivo::crear_carpetas(carpeta); !r) {
        return std::unexpected(ErrorApp::interno(r.error()));
    }
    const auto sello = sello_de_tiempo(reloj.ahora());
    const auto ruta = carpeta / "quenlora.log";

    // A file that cannot be read is not cut, but the append below still runs.
    if (auto contenido = archivo::leer(ruta)) {
        if (auto resto = parte_tras_corte(*contenido)) {
            if (auto r = archivo::escribir_atomico(ruta, *resto); !r) {
                return std::unexpected(ErrorApp::interno(r.error()));
            }
        }
    }

    // O_APPEND puts each write at the file's current end, even with other writers; the umask
    // reduces 0666.
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(ErrorApp::interno(archivo::texto_del_sistema(errno)));
    const std::string linea =
        sello + " [" + limpiar_origen(origen) + "] " + limpiar_texto(texto) + "\n";
    // One write call, so the line lands whole at the end of the file.
    ssize_t n = -1;
    // Retries only when a signal interrupted the call before any byte was written.
    do {
        n = ::write(fd, linea.data(), linea.size());
    } while (n < 0 && errno == EINTR);
    // A short write counts as EIO, because the line would be left cut off.
    const int error_escritura =
        n < 0 ? errno : (static_cast<std::size_t>(n) != linea.size() ? EIO : 0);
    ::close(fd);
    if (error_escritura != 0)
        return std::unexpected(ErrorApp::interno(archivo::texto_del_sistema(error_escritura)));
    return {};
}

} // namespace quenlora::registro
