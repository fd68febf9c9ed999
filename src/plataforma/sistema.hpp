#pragma once
// Facts about the machine and the process that the program reads.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlora {

// What a page is told of the operating system.
struct DatosDelSistema {
    std::string tipo;                     // "linux", "windows", "macos"
    std::string familia;                  // "unix" or "windows"
    std::string extension_de_ejecutables; // without the dot; "" where programs have none
    std::string version;                  // the kernel's or the system's version
    bool operator==(const DatosDelSistema&) const = default;
};

class Sistema {
  public:
    virtual ~Sistema() = default;
    virtual DatosDelSistema datos() const = 0;
    // The user's preferred display languages, most preferred first ("ca-ES", "en"...).
    virtual std::vector<std::string> idiomas_preferidos() const = 0;
    // The build number of the desktop system where it has one that features depend on.
    virtual std::optional<std::uint32_t> numero_de_compilacion() const = 0;
    // The user's downloads folder, or none when it cannot be worked out.
    virtual std::optional<std::filesystem::path> carpeta_de_descargas() const = 0;
    // The process's command line, program path first.
    virtual std::vector<std::string> argumentos_del_proceso() const = 0;
    virtual std::string directorio_de_trabajo() const = 0;
    // The program's own executable as it was started, before an update replaced its files;
    // none when it cannot be worked out.
    virtual std::optional<std::filesystem::path> ruta_del_programa() const = 0;
    // One environment variable of the process; none when unset or not valid UTF-8.
    virtual std::optional<std::string> variable_de_entorno(std::string_view nombre) const = 0;
};

} // namespace quenlora
