// The maker's update site. Its manifest answers "no update" (204) until the walk publishes a
// version through the panel, so that the steps before the update see the program as it is;
// then it offers the next major version, whose package (a stand-in program that prints its
// version and its command line, the updatable mark and the file naming its version) is signed
// with the suite's stored test key.

#include "base/archivo.hpp"
#include "base/version.hpp"
#include "contexto/configuracion.hpp"
#include "dobles/firma_de_prueba.hpp"
#include "sitio.hpp"

namespace quenlora::prueba::extremo::actualizaciones {
namespace {

void reemplazar(std::string& texto, std::string_view de, std::string_view por) {
    for (auto pos = texto.find(de); pos != std::string::npos;
         pos = texto.find(de, pos + por.size()))
        texto.replace(pos, de.size(), por);
}

std::string version_siguiente() {
    const auto actual = Version::leer(configuracion::version).value();
    return std::to_string(actual.mayor + 1) + ".0.0";
}

} // namespace

std::pair<std::string, std::string> direccion_del_manifiesto() {
    std::string d(configuracion::direcciones_de_actualizacion.front());
    reemplazar(d, "{{target}}", "linux");
    reemplazar(d, "{{arch}}", configuracion::arquitectura);
    reemplazar(d, "{{bundle_type}}", "tar");
    reemplazar(d, "{{current_version}}", configuracion::version);
    d.erase(0, sizeof "https://" - 1);
    const auto barra = d.find('/');
    return {d.substr(0, barra), d.substr(barra, d.find('?', barra) - barra)};
}

RespuestaDePrueba publicar(const PeticionRecibida&, EstadoDelPanel& estado) {
    const auto guardada = archivo::leer(estado.datos / "actualizaciones" / "clave-de-prueba.sec");
    if (!guardada) return estado_(500);
    const std::string version = version_siguiente();
    const std::string programa = "#!/bin/sh\n# The program of the published update.\n"
                                 "echo \"quenlora " +
                                 version + " en marcha: $*\"\n";
    // As the README's release steps make it: the version it installs is in the signed bytes.
    const std::string paquete = paquete_publicado(version, programa);
    std::lock_guard bloqueo(estado.mutex);
    estado.actualizacion = {version, paquete, ClavesDeFirma(*guardada).firmar(paquete)};
    return json_({{"version", version}});
}

RespuestaDePrueba manifiesto(const PeticionRecibida&, EstadoDelPanel& estado) {
    std::lock_guard bloqueo(estado.mutex);
    if (!estado.actualizacion) return estado_(204);
    const std::string host = direccion_del_manifiesto().first;
    const std::string plataforma = "linux-" + std::string(configuracion::arquitectura);
    return json_({{"version", estado.actualizacion->version},
                  {"notes", "Versión de prueba"},
                  {"pub_date", "2026-01-01T00:00:00Z"},
                  {"platforms",
                   {{plataforma,
                     {{"url", "https://" + host + ruta_del_paquete},
                      {"signature", estado.actualizacion->firma}}}}}});
}

RespuestaDePrueba paquete(const PeticionRecibida&, EstadoDelPanel& estado) {
    std::lock_guard bloqueo(estado.mutex);
    if (!estado.actualizacion) return estado_(404);
    RespuestaDePrueba r;
    r.cabeceras = {{"Content-Type", "application/x-tar"}, {"Cache-Control", "no-store"}};
    r.cuerpo = estado.actualizacion->paquete;
    return r;
}

} // namespace quenlora::prueba::extremo::actualizaciones
