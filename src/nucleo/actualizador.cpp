#include "nucleo/actualizador.hpp"

#include <iostream>

#include "base/firma.hpp"
#include "base/instalacion.hpp"
#include "base/version.hpp"
#include "contexto/configuracion.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {
namespace {

using Hecho = Actualizador::Hecho;

void reemplazar_todo(std::string& texto, std::string_view de, std::string_view por) {
    for (auto pos = texto.find(de); pos != std::string::npos;
         pos = texto.find(de, pos + por.size()))
        texto.replace(pos, de.size(), por);
}

// A manifest's version may carry a leading "v".
std::optional<Version> version_del_manifiesto(const Json& v) {
    if (!v.is_string()) return std::nullopt;
    std::string_view t = v.get_ref<const std::string&>();
    if (t.starts_with('v')) t.remove_prefix(1);
    return Version::leer(t);
}

Json texto_o_nulo(const Json& manifiesto, const char* clave) {
    auto it = manifiesto.find(clave);
    if (it != manifiesto.end() && it->is_string()) return *it;
    return nullptr;
}

std::string fallo_http(const ErrorHttp& e) {
    return "error sending request: " + e.texto;
}

} // namespace

std::optional<Json> leer_manifiesto(std::string_view cuerpo) {
    auto manifiesto = json::leer(cuerpo, json::Repetidas::ultima_vale);
    if (!manifiesto || !manifiesto->is_object() ||
        !version_del_manifiesto(manifiesto->value("version", Json())))
        return std::nullopt;
    return std::move(*manifiesto);
}

std::expected<std::pair<std::string, std::string>, std::string>
paquete_del_manifiesto(const Json& manifiesto, const std::string& plataforma) {
    const Json* origen = &manifiesto;
    if (auto p = manifiesto.find("platforms"); p != manifiesto.end()) {
        if (!p->is_object() || !p->contains(plataforma))
            return std::unexpected("the platform " + plataforma +
                                   " was not found in the release JSON");
        origen = &(*p)[plataforma];
    }
    if (!origen->is_object()) return std::unexpected(std::string(texto_sin_manifiesto));
    auto url = origen->find("url");
    auto firma = origen->find("signature");
    if (url == origen->end() || !url->is_string() || firma == origen->end() || !firma->is_string())
        return std::unexpected("the release JSON has no url and signature for " + plataforma);
    return std::pair{url->get<std::string>(), firma->get<std::string>()};
}

Actualizador::Actualizador(AjustesDelActualizador ajustes) : a_(std::move(ajustes)) {}

std::string Actualizador::sustituir(std::string d) const {
    const std::pair<std::string_view, std::string_view> marcas[] = {
        {"current_version", a_.version_actual},
        {"target", a_.objetivo},
        {"arch", a_.arquitectura},
        {"bundle_type", a_.tipo_de_paquete},
    };
    for (const auto& [nombre, valor] : marcas) {
        reemplazar_todo(d, "{{" + std::string(nombre) + "}}", valor);
        reemplazar_todo(d, "%7B%7B" + std::string(nombre) + "%7D%7D", valor);
    }
    return d;
}

// The manifest of one endpoint: none for 204, an error for anything else that is not a JSON
// object from a 2xx answer.
std::expected<std::optional<Json>, std::string>
Actualizador::pedir_manifiesto(const std::string& url) {
    auto cliente = a_.cliente();
    if (!cliente) return std::unexpected(cliente.error());
    PeticionHttp peticion;
    peticion.url = url;
    peticion.cabeceras = {{"Accept", "application/json"}};
    auto respuesta = cliente->enviar(peticion);
    if (!respuesta) return std::unexpected(fallo_http(respuesta.error()));
    const auto estado = respuesta->estado();
    if (estado == 204) return std::optional<Json>{};
    if (estado < 200 || estado > 299)
        return std::unexpected(std::string(texto_estado_no_valido) + " (" + std::to_string(estado) +
                               ")");
    auto cuerpo = leer_cuerpo_limitado(std::move(*respuesta), a_.limite_del_manifiesto);
    if (!cuerpo) return std::unexpected(std::string("the release JSON could not be read"));
    auto manifiesto = leer_manifiesto(*cuerpo);
    if (!manifiesto)
        return std::unexpected(std::string("the endpoint did not answer a valid release JSON"));
    return manifiesto;
}

std::expected<Json, std::string> Actualizador::buscar() {
    auto actual = Version::leer(a_.version_actual);
    if (!actual) return std::unexpected("the running version is not valid: " + a_.version_actual);
    std::optional<Json> manifiesto;
    bool hallado = false;
    for (const auto& direccion : a_.direcciones) {
        auto url = sustituir(direccion);
        auto r = pedir_manifiesto(url);
        if (!r) {
            if (a_.anotar) a_.anotar(url + ": " + r.error());
            continue;
        }
        manifiesto = std::move(*r);
        hallado = true;
        break;
    }
    if (!hallado) return std::unexpected(std::string(texto_sin_manifiesto));
    if (!manifiesto) return Json(nullptr);

    auto ofrecida = version_del_manifiesto((*manifiesto)["version"]);
    if (*ofrecida <= *actual) return Json(nullptr);
    auto paquete = paquete_del_manifiesto(*manifiesto, a_.objetivo + "-" + a_.arquitectura);
    if (!paquete) return std::unexpected(paquete.error());

    std::uint64_t id = 0;
    {
        std::lock_guard l(m_);
        id = ++ultima_;
        encontradas_[id] = {(*manifiesto)["version"].get<std::string>(), paquete->first,
                            paquete->second, nullptr};
    }
    Json r = Json::object();
    r["id"] = id;
    r["version"] = (*manifiesto)["version"];
    r["versionActual"] = a_.version_actual;
    r["fecha"] = texto_o_nulo(*manifiesto, "pub_date");
    r["notas"] = texto_o_nulo(*manifiesto, "notes");
    r["manifiesto"] = std::move(*manifiesto);
    return r;
}

Hecho Actualizador::descargar(std::uint64_t id) {
    Encontrada e;
    {
        std::lock_guard l(m_);
        auto it = encontradas_.find(id);
        if (it == encontradas_.end())
            return std::unexpected("no update numbered " + std::to_string(id));
        e = it->second;
    }
    // Checked before anything is fetched: without a key no package could be accepted.
    if (a_.clave_publica.empty())
        return std::unexpected(std::string("no public key is configured: signature refused"));
    auto cliente = a_.cliente();
    if (!cliente) return std::unexpected(cliente.error());
    PeticionHttp peticion;
    peticion.url = e.url;
    peticion.cabeceras = {{"Accept", "application/octet-stream"}};
    peticion.espera = std::chrono::minutes(10);
    auto respuesta = cliente->enviar(peticion);
    if (!respuesta) return std::unexpected(fallo_http(respuesta.error()));
    if (const auto estado = respuesta->estado(); estado < 200 || estado > 299)
        return std::unexpected("Download request failed with status: " + std::to_string(estado));
    auto cuerpo = leer_cuerpo_limitado(std::move(*respuesta), a_.limite_del_paquete);
    if (!cuerpo) return std::unexpected(std::string("error sending request: the download failed"));
    if (auto verificada = firma::verificar(*cuerpo, a_.clave_publica, e.firma); !verificada)
        return std::unexpected(verificada.error());

    std::lock_guard l(m_);
    encontradas_[id].paquete = std::make_shared<const std::string>(std::move(*cuerpo));
    return {};
}

Hecho Actualizador::instalar(std::uint64_t id) {
    std::shared_ptr<const std::string> paquete;
    {
        std::lock_guard l(m_);
        auto it = encontradas_.find(id);
        if (it == encontradas_.end())
            return std::unexpected("no update numbered " + std::to_string(id));
        paquete = it->second.paquete;
    }
    if (!paquete) return std::unexpected(std::string("the update has not been downloaded"));
    if (!a_.programa)
        return std::unexpected(std::string("the program's own path is unknown: nothing installed"));
    std::lock_guard l(instalando_);
    auto hecho = instalacion::instalar(*paquete, a_.programa->parent_path(),
                                       a_.programa->filename().string());
    if (!hecho) return hecho;
    std::lock_guard m(m_);
    encontradas_.erase(id);
    return {};
}

std::shared_ptr<Actualizador> actualizador_de(Aplicacion& app) {
    if (auto a = app.estado<Actualizador>()) return a;
    AjustesDelActualizador a;
    for (auto d : configuracion::direcciones_de_actualizacion)
        a.direcciones.emplace_back(d);
    a.clave_publica = configuracion::clave_de_actualizacion;
    a.version_actual = configuracion::version;
    a.arquitectura = configuracion::arquitectura;
    a.programa = app.sistema().ruta_del_programa();
    a.cliente = [&app] { return app.cliente_http(); };
    a.anotar = [](std::string_view linea) { std::clog << "actualizador: " << linea << '\n'; };
    // Two first calls at once: the first registered stays.
    app.estados().gestionar(std::make_shared<Actualizador>(std::move(a)));
    return app.estado<Actualizador>();
}

} // namespace quenlora
