#pragma once
// Handing addresses and files to the user's own programs through GIO: the default handler of
// the address's scheme or the file's type is started with the address as one argument, never
// through a shell. Revealing a file asks the file manager over D-Bus and falls back to
// opening its folder.

#include "plataforma/abridor.hpp"

namespace quenlora::escritorio {

class AbridorGio final : public Abridor {
  public:
    std::expected<void, std::string> abrir_direccion(const std::string& direccion) override;
    std::expected<void, std::string> mostrar_en_carpeta(const std::filesystem::path& ruta) override;
    std::expected<void, std::string> abrir_archivo(const std::filesystem::path& ruta) override;
    std::optional<std::string> tipo_de_contenido(const std::filesystem::path& ruta) override;
};

} // namespace quenlora::escritorio
