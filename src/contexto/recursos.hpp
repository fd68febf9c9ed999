#pragma once
// The embedded interface: a read-only table of files, each stored as a Brotli stream and
// decompressed whenever a page asks for it, with the CSP hash sources of its scripts. The
// table is C++ source that the build-time tool `generar_recursos` writes from the interface's
// build folder.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenlora::recursos {

struct Entrada {
    std::string_view clave;      // "/" followed by the file's path in the build folder
    std::string_view comprimido; // a Brotli stream of the whole file
    std::size_t tamano = 0;      // the file's plain size; 0 when it is not known
};

enum class TipoDeHash { script, estilo };

struct Hash {
    TipoDeHash tipo;         // script: goes to "script-src"; estilo: to "style-src"
    std::string_view fuente; // "'sha256-" + Base64 of the digest + "'"
};

struct HashesDePagina {
    std::string_view clave; // an HTML key
    std::span<const Hash> hashes;
};

struct Tabla {
    std::span<const Entrada> entradas; // sorted by key, byte order
    std::span<const Hash> globales;    // one per script of the table
    std::span<const HashesDePagina> por_pagina;
};

// The whole decoded stream; nothing when it is not one complete, valid Brotli stream. With a
// size (not 0) the stream must decode to exactly that many bytes, which are then written into
// one allocation of that size.
std::optional<std::string> descomprimir(std::string_view flujo, std::size_t tamano = 0);

// The plain bytes of the file with exactly this key, decompressed afresh; nothing when there is
// no such key or its stream does not decode.
std::optional<std::string> obtener(const Tabla& tabla, std::string_view clave);

// Every key with its plain bytes, in key order (entries that do not decode are left out).
std::vector<std::pair<std::string_view, std::string>> listar(const Tabla& tabla);

// The global hashes, followed by those of the page with this key.
std::vector<Hash> hashes(const Tabla& tabla, std::string_view pagina);

} // namespace quenlora::recursos
