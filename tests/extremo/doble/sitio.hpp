#pragma once
// What the web-panel double of the end-to-end suite knows: one row per host, method and path,
// and the state the panel keeps between requests (codes, tickets, tokens).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.hpp"
#include "dobles/servidor_de_prueba.hpp"

namespace quenlora::prueba::extremo {

// What the panel remembers of a sign-in started at "/oidc/authorize".
struct CodigoPendiente {
    std::string redireccion;
    std::string nonce;
    std::string desafio;
    // When the person signed in at this double (each authorization asks for the credentials
    // anew), in seconds since the epoch; sent as "auth_time" when the request gave "max_age".
    std::optional<std::int64_t> auth_time;
};

// A version the walk published on the update site, with its package and its signature.
struct ActualizacionPublicada {
    std::string version;
    std::string paquete;
    std::string firma;
};

struct EstadoDelPanel {
    std::filesystem::path datos; // the tests' data folder (tests/datos)
    std::mutex mutex;
    std::map<std::string, CodigoPendiente> codigos;
    std::vector<std::string> accesos;    // access tokens handed out
    std::vector<std::string> renovacion; // refresh tokens still valid
    std::vector<std::string> tickets;    // entry tickets not yet used
    unsigned contador = 0;
    std::optional<ActualizacionPublicada> actualizacion;
    // How far the panel's clock is from this machine's, for the times of the tokens it issues.
    std::int64_t desfase = 0;

    std::string nuevo(const std::string& prefijo) {
        return prefijo + "-" + std::to_string(++contador);
    }
};

using Manejador = std::function<RespuestaDePrueba(const PeticionRecibida&, EstadoDelPanel&)>;

// One row of the table: requests for `host` with `metodo` and exactly `ruta` (or, when
// `prefijo`, `ruta` and anything below it) go to `manejador`.
struct Sitio {
    std::string host;
    std::string metodo;
    std::string ruta;
    bool prefijo = false;
    Manejador manejador;
};

// The whole table (tabla_de_sitios.cpp).
const std::vector<Sitio>& tabla_de_sitios();

// Answers shared by the handlers.
RespuestaDePrueba html(const std::string& titulo, const std::string& cuerpo, Pares cabeceras = {});
RespuestaDePrueba json_(const Json& valor, int estado = 200);
RespuestaDePrueba redirigir(const std::string& destino, Pares cabeceras = {});
RespuestaDePrueba estado_(int estado);
// The request's host without a port.
std::string host_de(const PeticionRecibida& peticion);
// A decoded pair of the query or the form; empty when absent.
std::string parametro(const std::string& consulta, const std::string& nombre);
// The access token of an "Authorization: Bearer" header that the panel handed out.
bool con_acceso_valido(const PeticionRecibida& peticion, EstadoDelPanel& estado);
std::optional<std::string> cookie(const PeticionRecibida& peticion, const std::string& nombre);

// The handlers of the base table, by site.
namespace panel {
RespuestaDePrueba autorizar(const PeticionRecibida&, EstadoDelPanel&);
RespuestaDePrueba token(const PeticionRecibida&, EstadoDelPanel&);
RespuestaDePrueba productos(const PeticionRecibida&, EstadoDelPanel&);
RespuestaDePrueba ticket(const PeticionRecibida&, EstadoDelPanel&);
RespuestaDePrueba entrar(const PeticionRecibida&, EstadoDelPanel&);
// The walk's ways of making the panel stop taking every access token it handed out (the refresh
// tokens stay valid), and of moving its clock by "segundos" from this machine's.
RespuestaDePrueba revocar_accesos(const PeticionRecibida&, EstadoDelPanel&);
RespuestaDePrueba desfasar_reloj(const PeticionRecibida&, EstadoDelPanel&);
} // namespace panel
namespace productos {
RespuestaDePrueba abrir_sesion(const PeticionRecibida&, EstadoDelPanel&);
RespuestaDePrueba crm(const PeticionRecibida&, EstadoDelPanel&);
RespuestaDePrueba facturacion(const PeticionRecibida&, EstadoDelPanel&);
RespuestaDePrueba tpv(const PeticionRecibida&, EstadoDelPanel&);
RespuestaDePrueba pedido(const PeticionRecibida&, EstadoDelPanel&);
RespuestaDePrueba correo(const PeticionRecibida&, EstadoDelPanel&);
RespuestaDePrueba no_leidos(const PeticionRecibida&, EstadoDelPanel&);
} // namespace productos
namespace descargas {
RespuestaDePrueba pagina(const PeticionRecibida&, EstadoDelPanel&);
RespuestaDePrueba informe(const PeticionRecibida&, EstadoDelPanel&);
} // namespace descargas
namespace actualizaciones {
// Host and path of the update address the program asks first.
std::pair<std::string, std::string> direccion_del_manifiesto();
inline constexpr const char* ruta_del_paquete = "/apps/quenlora-linux.tar";
RespuestaDePrueba publicar(const PeticionRecibida&, EstadoDelPanel&);
RespuestaDePrueba manifiesto(const PeticionRecibida&, EstadoDelPanel&);
RespuestaDePrueba paquete(const PeticionRecibida&, EstadoDelPanel&);
} // namespace actualizaciones

} // namespace quenlora::prueba::extremo
