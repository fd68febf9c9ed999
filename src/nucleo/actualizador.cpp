/*
 * Checks update addresses for a newer signed release, downloads its package and installs it,
 * holding at most one found update at a time. `buscar` asks each configured address in turn, then
 * numbers and stores the first usable offer. `descargar` and `instalar` act only on that number,
 * so a later check makes older numbers fail. The mutex `m_` guards the held update and is released
 * during network and install work, so each step checks the number again after taking it back.
 * `actualizador_de` builds the instance from configuration once and registers it as managed state.
 */
#include "nucleo/actualizador.hpp"

#include <cstring>
#include <iostream>

#include "base/ascii.hpp"
#include "base/firma.hpp"
#include "base/instalacion.hpp"
#include "base/version.hpp"
#include "contexto/configuracion.hpp"
#include "nucleo/registro.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {
namespace {

using Hecho = Actualizador::Hecho;

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again; replacing "a" with "aa" in "a" gives "aa" and stops.
void reemplazar_todo(std::string& texto, std::string_view de, std::string_view por) {
    for (auto pos = texto.find(de); pos != std::string::npos;
         pos = texto.find(de, pos + por.size()))
        texto.replace(pos, de.size(), por);
}

// A published version may carry a leading "v".
std::optional<Version> version_publicada(std::string_view t) {
    // Only one leading "v" is removed: "v1.2.0" reads as 1.2.0, while "vv1" is passed on with one
    // "v".
    if (t.starts_with('v')) t.remove_prefix(1);
    return Version::leer(t);
}

std::optional<Version> version_del_manifiesto(const Json& v) {
    // Any JSON value other than a string, a number included, is no version.
    if (!v.is_string()) return std::nullopt;
    return version_publicada(v.get_ref<const std::string&>());
}

// " (error del sistema EACCES)": the error's name reads the same in every language.
std::string error_del_sistema(int error) {
    // When the system knows no name for the number, the number itself is shown, as in " (error del
    // sistema 9999)".
    const char* nombre = ::strerrorname_np(error);
    return " (error del sistema " + (nombre ? std::string(nombre) : std::to_string(error)) + ")";
}

// Null for a missing key or a value of another type, so the offer always carries these fields.
Json texto_o_nulo(const Json& manifiesto, const char* clave) {
    auto it = manifiesto.find(clave);
    if (it != manifiesto.end() && it->is_string()) return *it;
    return nullptr;
}

std::string fallo_http(const ErrorHttp& e) {
    return "error sending request: " + e.texto;
}

// The signature covers the package's bytes and not the manifest, so the version a package
// installs is read from the package: otherwise anyone answering for the manifest could offer
// an old package, once signed, as a new version.
Hecho comprobar_version_firmada(std::string_view paquete, const std::string& ofrecida,
                                const Version& actual) {
    // The version file is read from the package bytes themselves: a read error passes its text on,
    // and an absent file is a separate error.
    auto archivo = instalacion::leer_archivo(paquete, instalacion::archivo_de_version);
    if (!archivo) return std::unexpected(archivo.error());
    if (!*archivo)
        return std::unexpected("the signature covers no version: the package holds no \"" +
                               std::string(instalacion::archivo_de_version) + "\"");
    const std::string_view texto = ascii::recortar(**archivo, ascii::es_control_o_espacio);
    const auto firmada = version_publicada(texto);
    if (!firmada)
        return std::unexpected("the signature covers no version: \"" +
                               std::string(instalacion::archivo_de_version) +
                               "\" does not hold one");
    // Both sides go through the same reading, so an offered "v1.2.0" matches a signed "1.2.0"; an
    // offered text that reads as no version never matches.
    if (*firmada != version_publicada(ofrecida))
        return std::unexpected("the signature covers version " + std::string(texto) +
                               ", not the offered " + ofrecida + ": package refused");
    // An equal version is refused as well as an older one, so the running version cannot be
    // installed again.
    if (*firmada <= actual)
        return std::unexpected("the signature covers version " + std::string(texto) +
                               ", not one above the running version: package refused");
    return {};
}

} // namespace

std::optional<Json> leer_manifiesto(std::string_view cuerpo) {
    // The body counts as a manifest only when it is an object whose "version" is a string that
    // reads as a version, with or without a leading "v".
    auto manifiesto = json::leer(cuerpo, json::Repetidas::ultima_vale);
    if (!manifiesto || !manifiesto->is_object() ||
        !version_del_manifiesto(manifiesto->value("version", Json())))
        return std::nullopt;
    return std::move(*manifiesto);
}

std::expected<std::pair<std::string, std::string>, std::string>
paquete_del_manifiesto(const Json& manifiesto, const std::string& plataforma) {
    // Without a "platforms" object the manifest itself holds the url and signature; with one, it
    // must have an entry for this platform key.
    const Json* origen = &manifiesto;
    if (auto p = manifiesto.find("platforms"); p != manifiesto.end()) {
        if (!p->is_object() || !p->contains(plataforma))
            return std::unexpected("the platform " + plataforma +
                                   " was not found in the release JSON");
        origen = &(*p)[plataforma];
    }
    // A platform entry that is not an object, or a manifest that is not one, ends in the generic
    // no-manifest text.
    if (!origen->is_object()) return std::unexpected(std::string(texto_sin_manifiesto));
    auto url = origen->find("url");
    auto firma = origen->find("signature");
    if (url == origen->end() || !url->is_string() || firma == origen->end() || !firma->is_string())
        return std::unexpected("the release JSON has no url and signature for " + plataforma);
    // Only https reaches the package: nothing on the way can change it or watch what is fetched.
    if (!ascii::empieza_sin_mayusculas(url->get_ref<const std::string&>(), "https://"))
        return std::unexpected("the package url for " + plataforma + " is not an https address");
    return std::pair{url->get<std::string>(), firma->get<std::string>()};
}

Actualizador::Actualizador(AjustesDelActualizador ajustes) : a_(std::move(ajustes)) {}

// Fills each placeholder both in braces and in its percent-encoded form, so "{{arch}}" and
// "%7B%7Barch%7D%7D" both become the architecture.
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
    // The client comes from the settings' factory on each request; its error text is passed on
    // unchanged.
    auto cliente = a_.cliente();
    if (!cliente) return std::unexpected(cliente.error());
    PeticionHttp peticion;
    peticion.url = url;
    peticion.cabeceras = {{"Accept", "application/json"}};
    peticion.solo_https = true;
    auto respuesta = cliente->enviar(peticion);
    if (!respuesta) return std::unexpected(fallo_http(respuesta.error()));
    const auto estado = respuesta->estado();
    // A 204 means the endpoint offers nothing: an empty answer, not an error.
    if (estado == 204) return std::optional<Json>{};
    if (estado < 200 || estado > 299)
        return std::unexpected(std::string(texto_estado_no_valido) + " (" + std::to_string(estado) +
                               ")");
    // The body is read within the settings' manifest limit; any failure to read it gives one
    // generic error.
    auto cuerpo = leer_cuerpo_limitado(std::move(*respuesta), a_.limite_del_manifiesto);
    if (!cuerpo) return std::unexpected(std::string("the release JSON could not be read"));
    auto manifiesto = leer_manifiesto(*cuerpo);
    if (!manifiesto)
        return std::unexpected(std::string("the endpoint did not answer a valid release JSON"));
    return manifiesto;
}

std::optional<std::string> Actualizador::sin_actualizaciones() const {
    // Each answer begins with the same phrase and adds why; null means the install folder admits
    // updates.
    std::string t = "este programa no busca versiones nuevas: ";
    if (!a_.programa) return t + "no se sabe dónde está su ejecutable";
    auto admite = instalacion::admite_actualizaciones(a_.programa->parent_path());
    if (admite) return std::nullopt;
    // A program running from its build folder is reported as such before the marker causes are
    // looked at.
    if (auto compilacion = instalacion::carpeta_de_compilacion(*a_.programa))
        return t + "no está instalado, se ejecuta desde la carpeta donde se compiló, " +
               compilacion->string();
    const auto& m = admite.error();
    const std::string marca{instalacion::archivo_de_marca};
    const std::string carpeta = m.carpeta.string();
    switch (m.causa) {
    case instalacion::NoActualizable::Causa::sin_marca:
        return t + "su carpeta, " + carpeta + ", no tiene el archivo " + marca +
               " de las instalaciones que se actualizan solas (lo actualiza quien lo instaló)";
    case instalacion::NoActualizable::Causa::marca_ilegible:
        return t + "no se puede leer el archivo " + marca + " de su carpeta, " + carpeta +
               error_del_sistema(m.error);
    case instalacion::NoActualizable::Causa::marca_no_es_archivo:
        return t + "el " + marca + " de su carpeta, " + carpeta + ", no es un archivo";
    case instalacion::NoActualizable::Causa::contenedora_cerrada:
        return t + "una actualización sustituye su carpeta entera, y no se puede escribir en " +
               "la que la contiene, " + carpeta + error_del_sistema(m.error);
    }
    return t;
}

// Asks each address in order. A transport, status or parse failure is noted and the next address
// is tried, while a 204 or a version not above the running one ends the check with null at once.
// The first offer whose package is usable is stored under a new number.
std::expected<Json, std::string> Actualizador::buscar() {
    {
        // A new check releases what the last one found: one package is held at most.
        std::lock_guard l(m_);
        encontrada_.reset();
    }
    auto actual = Version::leer(a_.version_actual);
    if (!actual) return std::unexpected("the running version is not valid: " + a_.version_actual);
    // A program that could never take an update (the package manager's copy, or one run where
    // it was built) is offered none, so nothing is downloaded for it; the log says why, once.
    if (auto motivo = sin_actualizaciones()) {
        bool registrar = false;
        {
            std::lock_guard l(m_);
            // The exchange sets the flag and yields its old value, so only the first refusal in
            // the object's life is logged.
            registrar = !std::exchange(sin_actualizaciones_registrado_, true);
        }
        if (registrar && a_.registrar) a_.registrar(*motivo);
        return Json(nullptr);
    }

    // The platform key is the target and the architecture joined by a dash, the form looked up
    // under "platforms".
    const std::string plataforma = a_.objetivo + "-" + a_.arquitectura;
    for (const auto& direccion : a_.direcciones) {
        const auto url = sustituir(direccion);
        auto fallo = [&](const std::string& por_que) {
            if (a_.anotar) a_.anotar(url + ": " + por_que);
        };
        auto respuesta = pedir_manifiesto(url);
        if (!respuesta) {
            fallo(respuesta.error());
            continue;
        }
        if (!*respuesta) return Json(nullptr);
        Json& manifiesto = **respuesta;
        // The dereference holds because `leer_manifiesto` only returns objects whose "version"
        // reads as a version.
        if (*version_del_manifiesto(manifiesto.at("version")) <= *actual) return Json(nullptr);
        // An offered version whose package cannot be fetched is no answer: the next is asked.
        auto paquete = paquete_del_manifiesto(manifiesto, plataforma);
        if (!paquete) {
            fallo(paquete.error());
            continue;
        }

        Json oferta = Json::object();
        {
            std::lock_guard l(m_);
            // The number grows with each stored offer, so an id from an older check never matches
            // the held one.
            encontrada_ =
                Encontrada{++ultima_, manifiesto.at("version").get<std::string>(),
                           std::move(paquete->first), std::move(paquete->second), nullptr};
            oferta["id"] = ultima_;
        }
        oferta["version"] = manifiesto.at("version");
        oferta["versionActual"] = a_.version_actual;
        oferta["fecha"] = texto_o_nulo(manifiesto, "pub_date");
        oferta["notas"] = texto_o_nulo(manifiesto, "notes");
        oferta["manifiesto"] = std::move(manifiesto);
        return oferta;
    }
    return std::unexpected(std::string(texto_sin_manifiesto));
}

// Copies the held offer under the lock, then fetches the package, verifies the signature and
// checks the signed version without the lock, and keeps the package only if the same offer is
// still held.
Hecho Actualizador::descargar(std::uint64_t id) {
    Encontrada e;
    {
        std::lock_guard l(m_);
        if (!encontrada_ || encontrada_->id != id)
            return std::unexpected("no update numbered " + std::to_string(id));
        e = *encontrada_;
    }
    // Checked before anything is fetched: without a key no package could be accepted.
    if (a_.clave_publica.empty())
        return std::unexpected(std::string("no public key is configured: signature refused"));
    auto actual = Version::leer(a_.version_actual);
    if (!actual) return std::unexpected("the running version is not valid: " + a_.version_actual);
    auto cliente = a_.cliente();
    if (!cliente) return std::unexpected(cliente.error());
    PeticionHttp peticion;
    peticion.url = e.url;
    peticion.cabeceras = {{"Accept", "application/octet-stream"}};
    // Ten minutes for the package, where the manifest request sets no wait of its own.
    peticion.espera = std::chrono::minutes(10);
    peticion.solo_https = true;
    auto respuesta = cliente->enviar(peticion);
    if (!respuesta) return std::unexpected(fallo_http(respuesta.error()));
    if (const auto estado = respuesta->estado(); estado < 200 || estado > 299)
        return std::unexpected("Download request failed with status: " + std::to_string(estado));
    auto cuerpo = leer_cuerpo_limitado(std::move(*respuesta), a_.limite_del_paquete);
    if (!cuerpo) return std::unexpected(std::string("error sending request: the download failed"));
    // The signature is verified before the version inside the package is read.
    if (auto verificada = firma::verificar(*cuerpo, a_.clave_publica, e.firma); !verificada)
        return std::unexpected(verificada.error());
    if (auto version = comprobar_version_firmada(*cuerpo, e.version, *actual); !version)
        return version;

    std::lock_guard l(m_);
    // A check made meanwhile replaced this update; its package is not kept.
    if (!encontrada_ || encontrada_->id != id)
        return std::unexpected("no update numbered " + std::to_string(id));
    encontrada_->paquete = std::make_shared<const std::string>(std::move(*cuerpo));
    return {};
}

// Takes a shared reference to the package under `m_`, so a concurrent check that resets the offer
// cannot free the bytes while they are installed.
Hecho Actualizador::instalar(std::uint64_t id) {
    std::shared_ptr<const std::string> paquete;
    {
        std::lock_guard l(m_);
        if (!encontrada_ || encontrada_->id != id)
            return std::unexpected("no update numbered " + std::to_string(id));
        paquete = encontrada_->paquete;
    }
    if (!paquete) return std::unexpected(std::string("the update has not been downloaded"));
    Hecho hecho =
        std::unexpected(std::string("the program's own path is unknown: nothing installed"));
    if (a_.programa) {
        // `instalando_` keeps two installations from writing the program's folder at once, while
        // `m_` stays free for checks.
        std::lock_guard l(instalando_);
        hecho = instalacion::instalar(*paquete, a_.programa->parent_path(),
                                      a_.programa->filename().string());
    }
    // A check made during installation may have replaced the offer, so only the same id is
    // updated.
    std::lock_guard l(m_);
    if (encontrada_ && encontrada_->id == id) {
        // Installed, or not installable as it is: either way the package is not kept.
        if (hecho)
            encontrada_.reset();
        else
            encontrada_->paquete.reset();
    }
    return hecho;
}

// Returns the registered instance when present; otherwise builds its settings from configuration.
std::shared_ptr<Actualizador> actualizador_de(Aplicacion& app) {
    if (auto a = app.estado<Actualizador>()) return a;
    AjustesDelActualizador a;
    for (auto d : configuracion::direcciones_de_actualizacion)
        a.direcciones.emplace_back(d);
    a.clave_publica = configuracion::clave_de_actualizacion;
    a.version_actual = configuracion::version;
    a.arquitectura = configuracion::arquitectura;
    a.programa = app.sistema().ruta_del_programa();
    // The client factory and the logger capture the application by reference, so the application
    // must outlive the updater.
    a.cliente = [&app] { return app.cliente_http(); };
    a.anotar = [](std::string_view linea) { std::clog << "actualizador: " << linea << '\n'; };
    a.registrar = [&app](std::string_view linea) {
        // A line that cannot be written is lost, as the page's are.
        (void)registro::anotar_registro(app.carpetas(), app.reloj(), "actualizacion", linea);
    };
    // Two first calls at once: the first registered stays.
    app.estados().gestionar(std::make_shared<Actualizador>(std::move(a)));
    // Reads back whatever instance the state holds, which may be another caller's if two
    // registered at once.
    return app.estado<Actualizador>();
}

} // namespace quenlora
