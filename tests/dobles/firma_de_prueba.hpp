#pragma once
// A minisign key pair made when a test runs, the signatures it makes, and update packages
// (ustar archives) built in memory. Nothing of it is built into the program.

#include <string>
#include <string_view>
#include <vector>

namespace quenlora::prueba {

class ClavesDeFirma {
  public:
    ClavesDeFirma();
    // Base64 of the public-key file, as the updater is configured with it.
    const std::string& publica() const { return publica_; }
    // Base64 of the signature file of `datos`; `con_resumen` signs its BLAKE2b-512 digest.
    std::string firmar(std::string_view datos, bool con_resumen = false) const;

  private:
    std::string id_;
    std::string secreta_;
    std::string publica_;
};

struct EntradaDePaquete {
    std::string nombre;
    std::string contenido;
    unsigned modo = 0644;
    char tipo = '0'; // '0' file, '5' folder, '2' symbolic link (to `contenido`)
};

// The archive's bytes, with the two zero blocks at its end.
std::string empaquetar(const std::vector<EntradaDePaquete>& entradas);

} // namespace quenlora::prueba
