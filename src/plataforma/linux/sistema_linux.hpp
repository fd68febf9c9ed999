#pragma once
// Facts about the machine and the process on Linux: the system and its kernel, the language of
// the native texts from the locale variables, the XDG download folder, the command line and the
// environment.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/carpetas.hpp"
#include "plataforma/sistema.hpp"

namespace quenlora::escritorio {

// The first entry of LANGUAGE, else the first of LC_ALL, LC_MESSAGES and LANG that is set; a
// locale name loses its encoding and modifier and takes a hyphen ("ca_ES.UTF-8" is "ca-ES").
// "C" and "POSIX" (with or without an encoding) name no language.
std::vector<std::string> idiomas_del_entorno(const Entorno& entorno);

// XDG_DOWNLOAD_DIR of "user-dirs.dirs" in the configuration folder ("$HOME/..." or an
// absolute path); ~/Downloads when the file does not set it; none without a usable home.
std::optional<std::filesystem::path> carpeta_de_descargas_del_entorno(const Entorno& entorno);

// The running executable's path, read from the kernel; none when it cannot be read.
std::optional<std::filesystem::path> ruta_del_ejecutable();

class SistemaLinux final : public Sistema {
  public:
    SistemaLinux(Entorno entorno, std::vector<std::string> argumentos, std::string directorio,
                 std::optional<std::filesystem::path> programa = std::nullopt)
        : entorno_(std::move(entorno)), argumentos_(std::move(argumentos)),
          directorio_(std::move(directorio)), programa_(std::move(programa)) {}

    // Linux, of the Unix family; programs have no extension; the kernel's release.
    DatosDelSistema datos() const override;
    std::vector<std::string> idiomas_preferidos() const override;
    // Not Windows: no build number, so no Mica.
    std::optional<std::uint32_t> numero_de_compilacion() const override { return std::nullopt; }
    std::optional<std::filesystem::path> carpeta_de_descargas() const override;
    std::vector<std::string> argumentos_del_proceso() const override { return argumentos_; }
    std::string directorio_de_trabajo() const override { return directorio_; }
    std::optional<std::filesystem::path> ruta_del_programa() const override { return programa_; }
    std::optional<std::string> variable_de_entorno(std::string_view nombre) const override;

  private:
    Entorno entorno_;
    std::vector<std::string> argumentos_;
    std::string directorio_;
    std::optional<std::filesystem::path> programa_;
};

} // namespace quenlora::escritorio
