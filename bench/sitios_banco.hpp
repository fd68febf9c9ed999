#pragma once
// The local sites of the product-view measurements: a panel that hands out entry tickets and
// sends the entry page on to a product, and the product's site, both over TLS on 127.0.0.1
// with certificates of a test authority that only this process and its children trust.

#include <expected>
#include <string>

#include "dobles/servidor_de_prueba.hpp"

namespace quenlora::banco {

// Makes the system's trusted certificates, for this process and the processes it starts, the
// system's own plus `autoridad_pem`: a private mount namespace with a copy of the bundle bound
// over it. Called first in main, while the process has one thread. Answers the reason when it
// cannot.
std::string confiar_solo_aqui(const std::string& autoridad_pem);

class Sitios {
  public:
    Sitios();
    // "https://127.0.0.1:PORT", the panel's origin.
    std::string panel() const { return panel_.origen(); }
    // The address of the product `clave` (each has its own path on the product's site).
    std::string producto(const std::string& clave) const;
    // The address a view enters the product at, as the program builds it from the panel's
    // ticket: the panel's entry page, which sends it on to the product's page.
    std::string entrada(const std::string& clave) const;

  private:
    prueba::ServidorDePrueba panel_;
    prueba::ServidorDePrueba sitio_;
};

// What one run of a product-view measurement is asked, from its command line:
//   <apertura|ciclos|puente|carga> <times> [calls per second, default 1000]
struct Encargo {
    std::string modo;
    int veces = 1;
    int por_segundo = 1000;
};

// Reads the command line and trusts the sites' authority for this process (so called first in
// main, while the process has one thread). On failure it has said why on stderr and answers the
// exit code: 2 for a wrong command line, 1 when the authority cannot be trusted.
std::expected<Encargo, int> empezar_medida(int argc, char** argv);

// The authority of the sites; made before them so that its certificate can be trusted first.
const prueba::AutoridadDePrueba& autoridad();

} // namespace quenlora::banco
