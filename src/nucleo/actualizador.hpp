#pragma once
// The shell's updater: asks the update endpoints in order for the manifest of the latest
// version, keeps an offered update under a number the page uses, downloads its package and
// accepts it only when its signature verifies with the configured public key and the version
// the package carries (signed with it) is the offered one, and installs it by replacing the
// program's folder (`instalacion`). Manifests and packages travel over https alone. A program
// folder that cannot take an update is never offered one. One update is followed at a time:
// a new check, or a failed install, releases the package downloaded before. A managed state
// object: the pages' calls may come from several worker threads at once.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/http.hpp"
#include "base/json.hpp"

namespace quenlora {

class Aplicacion;

inline constexpr std::string_view texto_sin_manifiesto =
    "Could not fetch a valid release JSON from the remote";
inline constexpr std::string_view texto_estado_no_valido =
    "update endpoint did not respond with a successful status code";

// A release manifest as an endpoint answered it: a JSON object (a key written twice keeps its
// last value) whose "version" is a version, with or without a leading "v".
std::optional<Json> leer_manifiesto(std::string_view cuerpo);

// {url, signature} of a platform ("linux-x86_64"): its entry of "platforms", else the
// top-level pair; the url must be an https address.
std::expected<std::pair<std::string, std::string>, std::string>
paquete_del_manifiesto(const Json& manifiesto, const std::string& plataforma);

struct AjustesDelActualizador {
    // Addresses with the placeholders "{{current_version}}", "{{target}}", "{{arch}}" and
    // "{{bundle_type}}", written plainly or percent-encoded; asked in this order.
    std::vector<std::string> direcciones;
    // Base64 of a minisign public-key file; empty refuses every package.
    std::string clave_publica;
    std::string version_actual;
    std::string objetivo = "linux";
    std::string arquitectura = "x86_64";
    std::string tipo_de_paquete = "tar";
    // The running executable; its folder is what an install replaces.
    std::optional<std::filesystem::path> programa;
    std::function<std::expected<ClienteHttp, std::string>()> cliente;
    // Hears the updater's diagnostic lines (an endpoint that failed).
    std::function<void(std::string_view)> anotar;
    // Writes a line to the program's log: why this program takes no updates, once a run.
    std::function<void(std::string_view)> registrar;
    std::uint64_t limite_del_manifiesto = 1 << 20;
    std::uint64_t limite_del_paquete = std::uint64_t{512} << 20;
};

class Actualizador {
  public:
    using Hecho = std::expected<void, std::string>;

    explicit Actualizador(AjustesDelActualizador ajustes);

    // None when no newer version is offered, or when the program's folder cannot take an
    // update (nothing is asked then); else the record the page receives:
    // {id, version, versionActual, fecha, notas, manifiesto}. Forgets the update found before.
    std::expected<Json, std::string> buscar();
    // Downloads the package of the update numbered `id` and keeps it once its signature
    // verified and the version it carries is the offered one.
    Hecho descargar(std::uint64_t id);
    // Installs the downloaded package of `id` in place of the program's folder. A failure
    // releases the package; the update can be downloaded again.
    Hecho instalar(std::uint64_t id);

  private:
    struct Encontrada {
        std::uint64_t id = 0;
        std::string version;
        std::string url;
        std::string firma;
        std::shared_ptr<const std::string> paquete; // once downloaded and verified
    };
    std::expected<std::optional<Json>, std::string> pedir_manifiesto(const std::string& url);
    std::string sustituir(std::string direccion) const;
    // Why the program's folder can take no update, as the log says it; none when it can.
    std::optional<std::string> sin_actualizaciones() const;

    AjustesDelActualizador a_;
    std::mutex m_;
    // The one update followed: the last check's.
    std::optional<Encontrada> encontrada_;
    std::uint64_t ultima_ = 0;
    bool sin_actualizaciones_registrado_ = false;
    // One install at a time: both would replace the same folder.
    std::mutex instalando_;
};

// The application's updater: the one registered, else one built with the program's
// configuration, the application's HTTP client and the program's path.
std::shared_ptr<Actualizador> actualizador_de(Aplicacion& app);

} // namespace quenlora
