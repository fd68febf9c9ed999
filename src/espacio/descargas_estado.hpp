#pragma once
// Downloads in progress and the recent documents.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/protegido.hpp"

namespace quenlora {

struct DocumentoReciente {
    std::uint64_t id = 0;
    std::string nombre;
    std::filesystem::path ruta;
    bool operator==(const DocumentoReciente&) const = default;
};

// Managed state, registered sixth at start-up, empty. Each part has its own lock; no holder
// takes two of them at once.
struct Descargas {
    Protegido<std::vector<DocumentoReciente>> recientes; // newest first
    // The download's full address to the path chosen for it.
    Protegido<std::map<std::string, std::filesystem::path>> pendientes;
    Protegido<std::optional<std::filesystem::path>> ultima;
    std::atomic<std::uint64_t> contador{0};
};

} // namespace quenlora
