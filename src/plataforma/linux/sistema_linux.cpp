/*
 * Answers the system questions from the environment and process data given at construction, plus
 * the kernel: languages come from the locale variables, the download folder from the XDG user-dirs
 * file under the configuration folder, and the kernel release from uname.
 */
#include "plataforma/linux/sistema_linux.hpp"

#include <sys/utsname.h>

#include "base/archivo.hpp"
#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace quenlora::escritorio {
namespace {

// "ca_ES.UTF-8@valencia" → "ca-ES"; none for C and POSIX.
std::optional<std::string> idioma_de_locale(std::string_view nombre) {
    // Cuts at the first '.' or '@', or keeps all when neither appears: "C.UTF-8" becomes "C" and
    // yields none.
    nombre = nombre.substr(0, nombre.find_first_of(".@"));
    if (nombre.empty() || nombre == "C" || nombre == "POSIX") return std::nullopt;
    std::string idioma(nombre);
    for (char& c : idioma)
        if (c == '_') c = '-';
    return idioma;
}

// An empty variable counts as unset.
std::optional<std::string> no_vacia(const Entorno& entorno, std::string_view nombre) {
    auto v = entorno(nombre);
    if (!v || v->empty()) return std::nullopt;
    return v;
}

// The value of a line `XDG_DOWNLOAD_DIR="..."`, with its backslash escapes undone.
std::optional<std::string> valor_entre_comillas(std::string_view linea) {
    if (linea.size() < 2 || linea.front() != '"') return std::nullopt;
    std::string valor;
    for (std::size_t i = 1; i < linea.size(); ++i) {
        char c = linea[i];
        // The first unescaped quote ends the value; anything after it is ignored.
        if (c == '"') return valor;
        // A backslash takes the next character as it stands; a backslash as the last character is
        // kept.
        if (c == '\\' && i + 1 < linea.size()) c = linea[++i];
        valor.push_back(c);
    }
    // No closing quote: the line is rejected.
    return std::nullopt;
}

std::string_view sin_blancos(std::string_view s) {
    // Also trims carriage returns, so CRLF lines match.
    return ascii::recortar(s, [](char c) { return ascii::es_blanco(c) || c == '\r'; });
}

} // namespace

std::vector<std::string> idiomas_del_entorno(const Entorno& entorno) {
    if (auto lista = no_vacia(entorno, "LANGUAGE")) {
        std::string_view primera(*lista);
        primera = primera.substr(0, primera.find(':'));
        if (auto idioma = idioma_de_locale(primera)) return {*idioma};
    }
    // The first of these that is set decides alone: with LC_ALL unset, LC_MESSAGES=C and
    // LANG=es_ES.UTF-8 the answer is empty, not es-ES.
    for (std::string_view variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto valor = no_vacia(entorno, variable)) {
            if (auto idioma = idioma_de_locale(*valor)) return {*idioma};
            return {};
        }
    }
    return {};
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::optional<std::filesystem::path> carpeta_de_descargas_del_entorno(const Entorno& entorno) {
    std::optional<std::filesystem::path> home;
    // Relative HOME and XDG_CONFIG_HOME values are ignored; without XDG_CONFIG_HOME the folder is
    // HOME/.config.
    if (auto h = entorno("HOME"); h && !h->empty() && h->front() == '/') home = *h;
    std::optional<std::filesystem::path> configuracion;
    if (auto c = entorno("XDG_CONFIG_HOME"); c && !c->empty() && c->front() == '/')
        configuracion = *c;
    else if (home)
        configuracion = *home / ".config";

    if (configuracion) {
        if (auto texto = archivo::leer(*configuracion / "user-dirs.dirs")) {
            std::string_view resto(*texto);
            while (!resto.empty()) {
                auto fin = resto.find('\n');
                std::string_view linea = sin_blancos(resto.substr(0, fin));
                // A last line with no newline is still read.
                resto = fin == std::string_view::npos ? std::string_view{} : resto.substr(fin + 1);
                constexpr std::string_view clave = "XDG_DOWNLOAD_DIR=";
                if (!linea.starts_with(clave)) continue;
                auto valor = valor_entre_comillas(linea.substr(clave.size()));
                // A malformed or unusable line is skipped; the first usable XDG_DOWNLOAD_DIR line
                // wins.
                if (!valor) continue;
                if (*valor == "$HOME" || valor->starts_with("$HOME/")) {
                    // A home-relative value without a home gives none, not the ~/Downloads
                    // fallback.
                    if (!home) return std::nullopt;
                    // "$HOME" and "$HOME/" (five and six characters) give home itself;
                    // "$HOME/Descargas" drops the six-character prefix and gives home/Descargas.
                    if (valor->size() <= 6) return home;
                    return *home / valor->substr(6);
                }
                if (valor->starts_with('/')) return std::filesystem::path(*valor);
            }
        }
    }
    if (!home) return std::nullopt;
    return *home / "Downloads";
}

std::vector<std::string> SistemaLinux::idiomas_preferidos() const {
    return idiomas_del_entorno(entorno_);
}

std::optional<std::filesystem::path> SistemaLinux::carpeta_de_descargas() const {
    return carpeta_de_descargas_del_entorno(entorno_);
}

std::optional<std::filesystem::path> ruta_del_ejecutable() {
    std::error_code ec;
    auto ruta = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return ruta;
}

std::optional<std::string> SistemaLinux::variable_de_entorno(std::string_view nombre) const {
    auto valor = entorno_(nombre);
    // A value that is not valid UTF-8 reads as unset.
    if (!valor || !utf8::es_valido(*valor)) return std::nullopt;
    return valor;
}

DatosDelSistema SistemaLinux::datos() const {
    utsname nucleo{};
    // A failed uname leaves the release empty rather than failing.
    return {"linux", "unix", "", ::uname(&nucleo) == 0 ? nucleo.release : ""};
}

} // namespace quenlora::escritorio
