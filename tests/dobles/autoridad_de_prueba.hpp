#pragma once
// A certificate authority made in memory when a test starts, and the certificates it signs
// for servers on this machine. Nothing of it is written to disk.

#include <memory>
#include <string>
#include <vector>

namespace quenlora::prueba {

// A server certificate with its private key, both in PEM.
struct CredencialTls {
    std::string certificado_pem;
    std::string clave_pem;
};

class AutoridadDePrueba {
  public:
    AutoridadDePrueba();
    ~AutoridadDePrueba();
    AutoridadDePrueba(const AutoridadDePrueba&) = delete;
    AutoridadDePrueba& operator=(const AutoridadDePrueba&) = delete;

    // The authority's own certificate, for a client that is to trust it.
    const std::string& certificado_pem() const { return certificado_pem_; }

    // A fresh certificate for IP:127.0.0.1 and DNS:localhost, signed by this authority.
    CredencialTls emitir_para_localhost() const;
    // A fresh certificate for these host names (DNS entries), signed by this authority.
    CredencialTls emitir_para(const std::vector<std::string>& nombres) const;

  private:
    CredencialTls emitir(const std::string& nombre, const std::string& alternativos) const;

    struct Claves;
    std::unique_ptr<Claves> claves_;
    std::string certificado_pem_;
};

} // namespace quenlora::prueba
