#pragma once
// The till settings and their file "caja.json", the guard that admits the till commands only
// from the invoicing product's till page, and whether register mode is in force for this run.
// Every till command reads the file afresh; nothing is cached.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/carpetas.hpp"
#include "base/json.hpp"
#include "base/url.hpp"
#include "caja/conexion.hpp"
#include "plataforma/vista_web.hpp"

namespace quenlora {

struct AjustesCaja {
    std::optional<std::uint8_t> columnas; // kept as read; none means 42 where a width is needed
    std::optional<ConexionImpresora> impresora;
    bool modo_tpv = false;

    bool operator==(const AjustesCaja&) const = default;
};

// Keys may come in any order, unknown keys are skipped, a missing key takes its default and null
// reads as none for "columnas" and "impresora". The error describes the first fault.
std::expected<AjustesCaja, std::string> leer_ajustes_caja_de_json(const Json& valor);
// The file's exact text: keys "columnas", "impresora", "modo_tpv", two-blank indent, no line
// break at the end.
std::string texto_archivo_caja(const AjustesCaja& ajustes);

// Read-modify-write of "caja.json" happens from the main thread and from worker threads; this
// one lock per run, kept as managed state, makes each change whole so that none loses
// another's field.
struct CerrojoCaja {
    std::mutex m;
};

std::expected<std::filesystem::path, std::string> ruta_ajustes_caja(const Carpetas& carpetas);

// A missing, unreadable or invalid file reads as the defaults; only an unknown settings folder
// is an error.
std::expected<AjustesCaja, std::string> leer_ajustes_caja(const Carpetas& carpetas);

// Writes the whole record through a temporary file and a rename, creating the folder first.
std::expected<void, std::string> guardar_ajustes_caja(const Carpetas& carpetas,
                                                      const AjustesCaja& ajustes);

// Reads the settings, lets `cambio` change its field and writes them back, all under the lock.
std::expected<void, std::string>
cambiar_ajustes_caja(const Carpetas& carpetas, CerrojoCaja& cerrojo,
                     const std::function<void(AjustesCaja&)>& cambio);

inline constexpr std::string_view origen_no_comprobado =
    "No se pudo comprobar el origen de la caja";
inline constexpr std::string_view fuera_de_la_caja =
    "Esta operación solo se permite desde la caja de Facturación";

// The address of the document that sent the call, parsed, when it is the till page (the
// invoicing product's https origin, default port, and the path "/tpv" or below "/tpv/") and
// the calling web view still holds that document.
std::expected<url::Url, std::string> comprobar_origen_caja(VistaWeb& vista,
                                                           const DocumentoEmisor& emisor);

// The stored flag, unless one of the process's arguments is exactly "--sin-modo-tpv".
bool modo_tpv_efectivo(const AjustesCaja& ajustes, const std::vector<std::string>& argumentos);

} // namespace quenlora
