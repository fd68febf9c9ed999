/*
 * Builds the two local TLS servers of the product-view runs and the start-up that must come first.
 * One shared test authority is made on first use. Its certificate is added to the bundle that this
 * process and its children see. Sitios then has the panel answer the ticket request and redirect
 * its entry page to the product site.
 */
#include "sitios_banco.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include "base/url.hpp"

namespace quenlora::banco {
namespace {

constexpr const char* almacen_del_sistema = "/etc/ssl/certs/ca-certificates.crt";

// Every answer carries no-store, so repeated openings of a view fetch each resource again rather
// than keeping a cached copy.
prueba::RespuestaDePrueba con(std::string tipo, std::string cuerpo) {
    prueba::RespuestaDePrueba r;
    r.cabeceras = {{"Content-Type", std::move(tipo)}, {"Cache-Control", "no-store"}};
    r.cuerpo = std::move(cuerpo);
    return r;
}

// A product page of a usual size: a document, its style sheet and its script.
constexpr std::string_view pagina_de_producto = R"(<!doctype html>
<html lang="es"><head><meta charset="utf-8"><title>Producto</title>
<link rel="stylesheet" href="/app/estilo.css"><script src="/app/app.js" defer></script>
</head><body><header><h1>Producto</h1><nav><a href="/app/">Inicio</a> <a href="/app/">Clientes</a>
</nav></header><main><table id="filas"></table></main></body></html>)";

constexpr std::string_view estilo = R"(body{margin:0;font:14px sans-serif;background:#fafafa}
header{display:flex;gap:1em;align-items:center;padding:0 1em;background:#235;color:#fff}
nav a{color:#fff}table{border-collapse:collapse;width:100%}td{border-bottom:1px solid #ddd;
padding:4px 8px})";

// The script fills 200 table rows, so each opening does layout work beyond parsing.
constexpr std::string_view guion = R"(const filas = document.getElementById('filas');
for (let i = 0; i < 200; ++i) {
  const fila = filas.insertRow();
  fila.insertCell().textContent = 'Cliente ' + i;
  fila.insertCell().textContent = (i * 37 % 1000) + ' EUR';
})";

} // namespace

const prueba::AutoridadDePrueba& autoridad() {
    // A function-local static is built once on the first call and returned after that. The trusted
    // certificate and the one the servers use are therefore the same.
    static const prueba::AutoridadDePrueba unica;
    return unica;
}

std::string confiar_solo_aqui(const std::string& autoridad_pem) {
    std::ifstream sistema(almacen_del_sistema);
    std::stringstream todas;
    todas << sistema.rdbuf() << "\n" << autoridad_pem;
    char plantilla[] = "/tmp/quenlora-banco-ca-XXXXXX";
    const int fd = mkstemp(plantilla);
    if (fd < 0) return std::strerror(errno);
    const std::string texto = todas.str();
    const bool escrito =
        write(fd, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
    close(fd);
    if (!escrito) return "no se pudo escribir el almacén";
    // Gives this process a new mount namespace, which the processes it starts afterwards inherit.
    if (unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    // Making every mount private first keeps the bind that follows from spreading to the namespace
    // it came from.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(plantilla, almacen_del_sistema, nullptr, MS_BIND, nullptr) != 0)
        return std::string("mount: ") + std::strerror(errno);
    // Bound already: the name can go.
    unlink(plantilla);
    return "";
}

Sitios::Sitios() : panel_(autoridad()), sitio_(autoridad()) {
    panel_.responder("POST", "/api/oidc/ticket", con("application/json", R"({"ticket":"t1"})"));
    prueba::RespuestaDePrueba entrada;
    entrada.estado = 302;
    entrada.cabeceras = {{"Location", sitio_.origen() + "/app/"}, {"Cache-Control", "no-store"}};
    panel_.responder("GET", "/app/entrar", entrada);
    sitio_.responder("GET", "/app/",
                     con("text/html; charset=utf-8", std::string(pagina_de_producto)));
    sitio_.responder("GET", "/app/estilo.css", con("text/css", std::string(estilo)));
    sitio_.responder("GET", "/app/app.js", con("text/javascript", std::string(guion)));
}

std::string Sitios::producto(const std::string& clave) const {
    return sitio_.origen() + "/" + clave + "/";
}

// Example: with clave p1, the query of /app/entrar carries ticket=t1 and the form-encoded address
// of the site's /p1/.
std::string Sitios::entrada(const std::string& clave) const {
    return panel() + "/app/entrar?" +
           url::codificar_formulario({{"ticket", "t1"}, {"volver", producto(clave)}});
}

std::expected<Encargo, int> empezar_medida(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "uso: %s apertura|ciclos|puente|carga <veces> [por segundo]\n",
                     argv[0]);
        return std::unexpected(2);
    }
    // The command line is checked before anything is mounted, so a wrong one exits with 2 having
    // changed nothing.
    if (auto fallo = confiar_solo_aqui(autoridad().certificado_pem()); !fallo.empty()) {
        std::fprintf(stderr, "no se pudo confiar en la autoridad de prueba: %s\n", fallo.c_str());
        return std::unexpected(1);
    }
    // veces is at least 1. For example, "ciclos abc" makes atoi answer 0, which becomes 1. The
    // calls per second default to 1000 when not given.
    return Encargo{argv[1], std::max(1, std::atoi(argv[2])), argc > 3 ? std::atoi(argv[3]) : 1000};
}

} // namespace quenlora::banco
