#pragma once
// What product views may download, where it lands, and the recent documents.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "espacio/descargas_estado.hpp"
#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"
#include "plataforma/vista_web.hpp"

namespace quenlora {

// Extensions of files that a product view may never download (lower case, without the dot):
// programs, scripts, installers and shortcuts that one click would run, on Windows and on a
// Linux desktop (launchers, self-extracting installers, packages and what installs them,
// shell and interpreter scripts).
inline constexpr std::array<std::string_view, 52> extensiones_bloqueadas = {
    "exe", "msi",     "msp",        "bat",         "cmd",     "com",      "scr",  "pif", "cpl",
    "ps1", "psm1",    "vbs",        "vbe",         "js",      "jse",      "wsf",  "wsh", "hta",
    "lnk", "dll",     "jar",        "reg",         "gadget",  "appx",     "msix", "sh",  "app",
    "dmg", "pkg",     "apk",        "iso",         "desktop", "appimage", "run",  "bin", "deb",
    "rpm", "flatpak", "flatpakref", "flatpakrepo", "snap",    "bash",     "zsh",  "csh", "tcsh",
    "ksh", "fish",    "py",         "pyw",         "pl",      "rb",       "jnlp"};

// Content types of files that run or install something when opened, whatever their name says:
// programs and libraries, scripts, installers and packages, desktop launchers and shortcuts,
// and registry extracts (opening one imports it into the registry).
// The types are the names the desktop's type database gives them, with their known aliases.
inline constexpr std::array<std::string_view, 46> tipos_de_programa = {
    "application/x-executable",
    "application/x-pie-executable",
    "application/x-sharedlib",
    "application/x-core",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/x-msdos-program",
    "application/x-dosexec",
    "application/x-ms-ne-executable",
    "application/vnd.microsoft.portable-executable",
    "application/x-msi",
    "application/x-ms-shortcut",
    "application/x-mswinurl",
    "text/x-ms-regedit",
    "application/x-bat",
    "application/x-shellscript",
    "application/x-sh",
    "application/x-csh",
    "application/x-perl",
    "application/x-ruby",
    "application/x-awk",
    "text/x-python",
    "text/x-python3",
    "text/x-lua",
    "application/javascript",
    "application/ecmascript",
    "text/javascript",
    "text/vbscript",
    "application/x-powershell",
    "application/x-desktop",
    "application/vnd.debian.binary-package",
    "application/x-deb",
    "application/x-rpm",
    "application/x-redhat-package-manager",
    "application/x-source-rpm",
    "application/vnd.flatpak",
    "application/vnd.flatpak.ref",
    "application/vnd.flatpak.repo",
    "application/vnd.snap",
    "application/vnd.appimage",
    "application/x-iso9660-appimage",
    "application/x-java-archive",
    "application/x-java-jnlp-file",
    "application/vnd.android.package-archive",
    "application/x-apple-diskimage",
    "application/x-cd-image",
};

// Device names a file's stem may not be on Windows (lower case).
inline constexpr std::array<std::string_view, 22> nombres_reservados = {
    "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
    "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};

// Payload of "descarga-terminada".
struct AvisoDescarga {
    std::string nombre;
    bool ok = false;
    bool bloqueada = false;
    bool operator==(const AvisoDescarga&) const = default;
};

Json serializar_aviso_descarga(const AvisoDescarga& aviso);

// The name a download is stored under, made from the file name the web view proposes: no path,
// no characters a file name may not hold nor invisible ones, at most 120 characters and few
// enough bytes that a numbered name still fits a Linux file name, never a device name, and
// "descarga" when nothing is left.
std::string nombre_seguro_de_descarga(const std::optional<std::filesystem::path>& propuesta);

// Whether the extension of a cleaned name is one of `extensiones_bloqueadas`, the name compared
// in the form a person reads alike (`utf8::forma_para_comparar`): "x.exë", fullwidth letters,
// the long s or a space inside the extension hide nothing.
bool extension_bloqueada(std::string_view nombre);

// Whether a content type is one of `tipos_de_programa`.
bool tipo_de_programa(std::string_view tipo);

// Whether a download from `direccion` may happen: https on an allowed host (or the maker's
// domain), or a blob address whose inner address is.
bool origen_de_descarga_admitido(std::string_view direccion, const std::set<std::string>& hosts);

// A path in `carpeta` for `nombre` where nothing exists: the name itself, else "stem (n).ext"
// for n = 1 to 999, else "stem (pid).ext". None when even that one exists.
std::optional<std::filesystem::path> ruta_libre_en_descargas(const std::filesystem::path& carpeta,
                                                             std::string_view nombre,
                                                             std::uint64_t identificador_proceso);

// The download handler of product views. Asked for a download, it answers whether it may go
// on and chooses its destination; told that one ended, it records it, unless its content is a
// program (then its file is removed and it is reported as blocked). Each download is reported
// once with "descarga-terminada" to the main window.
bool gestionar_descarga(Aplicacion& app, EventoDescarga& evento);

// A copy of the entry with that id, when its file still exists.
std::optional<DocumentoReciente> buscar_documento(Descargas& descargas, std::uint64_t id);

// The commands.
Json documentos_recientes(Descargas& descargas);
std::expected<void, ErrorApp> mostrar_documento(Aplicacion& app, Descargas& descargas,
                                                std::uint64_t id);
// A document whose content has become a program since it was recorded is not handed on: it is
// reported as a blocked download and refused.
std::expected<void, ErrorApp> abrir_documento(Aplicacion& app, Descargas& descargas,
                                              std::uint64_t id);
std::expected<void, ErrorApp> mostrar_descarga(Aplicacion& app, Descargas& descargas);

} // namespace quenlora
