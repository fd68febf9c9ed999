#pragma once
// A minisign key pair made when a test runs, the signatures it makes, and update packages
// (ustar archives) built in memory. Nothing of it is built into the program.

#include <string>
#include <string_view>
#include <vector>

namespace quenlora::prueba {

class ClavesDeFirma {
  public:
    // A pair made now.
    ClavesDeFirma();
    // The pair of a stored test key: a file whose lines starting with "#" are comments and
    // whose other line is the Base64 of "Ed", the 8-byte key id and the 32-byte seed. Aborts on
    // anything else (a test fixture that is wrong).
    explicit ClavesDeFirma(std::string_view guardada);
    // Base64 of the public-key file, as the updater is configured with it.
    const std::string& publica() const { return publica_; }
    // Base64 of the signature file of `datos`; `con_resumen` signs its BLAKE2b-512 digest.
    std::string firmar(std::string_view datos, bool con_resumen = false) const;

  private:
    void completar(const std::string& semilla);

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

// A package as a publisher makes it: the executable `programa` as "quenlora", the updatable
// mark and the file naming `version`, then `mas`.
std::string paquete_publicado(std::string_view version, std::string programa,
                              std::vector<EntradaDePaquete> mas = {});

} // namespace quenlora::prueba
