#pragma once
// Handing addresses and files to the system's own programs. Nothing goes through a shell:
// the address or path is passed as one argument.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace quenlora {

class Abridor {
  public:
    virtual ~Abridor() = default;
    // Opens the address with the system's default program for its scheme (the browser for
    // https).
    virtual std::expected<void, std::string> abrir_direccion(const std::string& direccion) = 0;
    // Opens the file's folder in the file manager with the file selected; fails when the
    // path is empty or does not exist.
    virtual std::expected<void, std::string>
    mostrar_en_carpeta(const std::filesystem::path& ruta) = 0;
    // Opens the file with its default program (a folder opens in the file manager).
    virtual std::expected<void, std::string> abrir_archivo(const std::filesystem::path& ruta) = 0;
    // The content type the desktop gives the file when it opens it, guessed from its name and
    // its first bytes ("application/pdf"); none when the file cannot be read.
    virtual std::optional<std::string> tipo_de_contenido(const std::filesystem::path& ruta) = 0;
};

} // namespace quenlora
