// Answers and request readers shared by the handlers of the double.

#include <algorithm>

#include "base/ascii.hpp"
#include "base/url.hpp"
#include "sitio.hpp"

namespace quenlora::prueba::extremo {

// The caller's headers go after the defaults, so it can add, for example, a Set-Cookie. The title
// and body are put into the page as raw HTML, without escaping.
RespuestaDePrueba html(const std::string& titulo, const std::string& cuerpo, Pares cabeceras) {
    RespuestaDePrueba r;
    r.cabeceras = {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}};
    r.cabeceras.insert(r.cabeceras.end(), cabeceras.begin(), cabeceras.end());
    r.cuerpo = "<!doctype html><html lang=\"es\"><meta charset=\"utf-8\"><title>" + titulo +
               "</title><body style=\"margin:0;font:18px sans-serif\">" + cuerpo + "</body></html>";
    return r;
}

RespuestaDePrueba json_(const Json& valor, int estado) {
    RespuestaDePrueba r;
    r.estado = estado;
    r.cabeceras = {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}};
    r.cuerpo = json::compacto(valor);
    return r;
}

// The caller's headers follow Location, which lets a redirect also set a cookie.
RespuestaDePrueba redirigir(const std::string& destino, Pares cabeceras) {
    RespuestaDePrueba r;
    r.estado = 302;
    r.cabeceras = {{"Location", destino}, {"Cache-Control", "no-store"}};
    r.cabeceras.insert(r.cabeceras.end(), cabeceras.begin(), cabeceras.end());
    return r;
}

// Only the status is set; the headers and body keep RespuestaDePrueba's defaults.
RespuestaDePrueba estado_(int estado) {
    RespuestaDePrueba r;
    r.estado = estado;
    return r;
}

std::string host_de(const PeticionRecibida& peticion) {
    std::string host = peticion.cabecera("Host").value_or("");
    // Everything from the last colon on is dropped, then the rest is lowercased. For example,
    // "CRM.Example:443" becomes "crm.example", ready to compare with the site table.
    if (auto dos_puntos = host.rfind(':'); dos_puntos != std::string::npos) host.resize(dos_puntos);
    for (char& c : host)
        c = ascii::a_minuscula(c);
    return host;
}

// The first pair with that name wins. A missing name gives "", the same as an empty value.
std::string parametro(const std::string& consulta, const std::string& nombre) {
    for (const auto& par : url::analizar_formulario(consulta))
        if (par.nombre == nombre) return par.valor;
    return {};
}

bool con_acceso_valido(const PeticionRecibida& peticion, EstadoDelPanel& estado) {
    const std::string cabecera = peticion.cabecera("Authorization").value_or("");
    const std::string prefijo = "Bearer ";
    // Only the exact prefix "Bearer " with one space is accepted; anything else fails before the
    // lock is taken.
    if (!cabecera.starts_with(prefijo)) return false;
    std::lock_guard bloqueo(estado.mutex);
    // The token must appear in estado.accesos. It is not removed, so it stays valid until the list
    // is cleared.
    return std::ranges::find(estado.accesos, cabecera.substr(prefijo.size())) !=
           estado.accesos.end();
}

std::optional<std::string> cookie(const PeticionRecibida& peticion, const std::string& nombre) {
    const std::string texto = peticion.cabecera("Cookie").value_or("");
    std::string_view resto = texto;
    // Pairs are split on ';' and trimmed of blanks, and pairs without '=' are skipped. For
    // example, "a=1; sesion=xyz" asked for "sesion" gives "xyz".
    while (!resto.empty()) {
        const auto fin = resto.find(';');
        std::string_view par = ascii::recortar(resto.substr(0, fin), ascii::es_blanco);
        resto = fin == std::string_view::npos ? std::string_view{} : resto.substr(fin + 1);
        const auto igual = par.find('=');
        if (igual != std::string_view::npos && par.substr(0, igual) == nombre)
            return std::string(par.substr(igual + 1));
    }
    return std::nullopt;
}

} // namespace quenlora::prueba::extremo
