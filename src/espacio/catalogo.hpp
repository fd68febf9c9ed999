#pragma once
// The suite's public catalog of products and the CRM product's public solutions: two lists
// that need no sign-in, each fetched at most once per ten minutes and never failing.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.hpp"
#include "base/protegido.hpp"
#include "base/reloj.hpp"
#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

struct EntradaCatalogo {
    std::string clave;
    std::string nombre;
    std::optional<std::string> resumen;
    bool operator==(const EntradaCatalogo&) const = default;
};

struct Solucion {
    std::string id;
    std::string nombre;
    bool operator==(const Solucion&) const = default;
};

// One list's cache: the fetch lock, held by a call from before it looks at the cache until
// its answer is ready, so that one fetch runs at a time; and the last good list (as answered)
// with the moment it was stored.
struct ListaEnCache {
    std::mutex busqueda;
    Protegido<std::optional<std::pair<RelojMonotono::Instante, Json>>> guardada;
};

// Managed state: the two public lists, empty at start, kept for the whole run.
struct ListasPublicas {
    ListaEnCache catalogo;
    ListaEnCache soluciones;
};

// How long a stored list is answered without asking again.
inline constexpr std::chrono::seconds vigencia_de_listas{600};

// The text without white space at both ends, when that is not empty, has at most `limite`
// characters and holds no control character.
std::optional<std::string> limpiar_texto_publico(std::string_view texto, std::size_t limite);

// The valid entries among the first 50 of the panel's catalog, or none when there is none.
std::optional<std::vector<EntradaCatalogo>> leer_catalogo(std::string_view cuerpo);
// The valid entries among the first 200 of the solutions, or none when there is none.
std::optional<std::vector<Solucion>> leer_soluciones(std::string_view cuerpo);

Json serializar_catalogo(const std::vector<EntradaCatalogo>& entradas);
Json serializar_soluciones(const std::vector<Solucion>& soluciones);

// The address of the built-in solutions list.
std::string direccion_de_soluciones();

// The commands. Each answers the cached list while it is fresh, otherwise fetches it; any
// failure answers the last good list, or an empty one.
Json catalogo_publico(Aplicacion& app, ListasPublicas& listas);
Json soluciones_publicas(Aplicacion& app, ListasPublicas& listas,
                         const std::string& direccion = direccion_de_soluciones());

// Opens the web panel's page for taking out products in the system browser.
std::expected<void, ErrorApp> ver_catalogo_en_la_web(Aplicacion& app);

} // namespace quenlora
