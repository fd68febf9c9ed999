#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/carpetas.hpp"
#include "contexto/configuracion.hpp"

namespace quenlora::prueba {

class CarpetaTemporal {
  public:
    CarpetaTemporal() {
        std::string plantilla =
            (std::filesystem::temp_directory_path() / "quenlora-XXXXXX").string();
        if (::mkdtemp(plantilla.data()) == nullptr) std::abort();
        ruta_ = plantilla;
    }
    ~CarpetaTemporal() {
        std::error_code ec;
        std::filesystem::remove_all(ruta_, ec);
    }
    CarpetaTemporal(const CarpetaTemporal&) = delete;
    CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;

    const std::filesystem::path& ruta() const { return ruta_; }

    // The program's folders as they would be for a user whose home is this folder.
    Carpetas carpetas() const {
        return configuracion::carpetas_de_la_app(
            [home = ruta_.string()](std::string_view n) -> std::optional<std::string> {
                if (n == "HOME") return home;
                return std::nullopt;
            });
    }

  private:
    std::filesystem::path ruta_;
};

} // namespace quenlora::prueba
