#include "contexto/recursos.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <brotli/decode.h>

namespace quenlora::recursos {

std::optional<std::string> descomprimir(std::string_view flujo, std::size_t tamano) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> estado(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
    if (!estado) return std::nullopt;
    std::string salida;
    std::size_t capacidad = tamano > 0 ? tamano : std::max<std::size_t>(flujo.size(), 64);
    std::size_t escritos = 0;
    auto entrada = reinterpret_cast<const std::uint8_t*>(flujo.data());
    std::size_t por_leer = flujo.size();
    for (;;) {
        // The decoder writes straight into the string, which is neither filled beforehand
        // nor, when the size is known, ever moved.
        BrotliDecoderResult r = BROTLI_DECODER_RESULT_ERROR;
        salida.resize_and_overwrite(capacidad, [&](char* datos, std::size_t n) {
            auto destino = reinterpret_cast<std::uint8_t*>(datos) + escritos;
            std::size_t libres = n - escritos;
            r = BrotliDecoderDecompressStream(estado.get(), &por_leer, &entrada, &libres, &destino,
                                              nullptr);
            escritos = n - libres;
            return escritos;
        });
        if (r == BROTLI_DECODER_RESULT_SUCCESS) {
            // Bytes after the end of the stream, or another size than the stored one, mean the
            // entry is not what the tool wrote.
            if (por_leer != 0 || (tamano > 0 && escritos != tamano)) return std::nullopt;
            return salida;
        }
        if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT && tamano == 0) {
            capacidad *= 2;
            continue;
        }
        return std::nullopt; // an error, a stream cut short, or one longer than its size
    }
}

namespace {

const Entrada* buscar(const Tabla& tabla, std::string_view clave) {
    const auto i =
        std::lower_bound(tabla.entradas.begin(), tabla.entradas.end(), clave,
                         [](const Entrada& e, std::string_view c) { return e.clave < c; });
    if (i == tabla.entradas.end() || i->clave != clave) return nullptr;
    return &*i;
}

} // namespace

std::optional<std::string> obtener(const Tabla& tabla, std::string_view clave) {
    const Entrada* e = buscar(tabla, clave);
    if (e == nullptr) return std::nullopt;
    return descomprimir(e->comprimido, e->tamano);
}

std::vector<std::pair<std::string_view, std::string>> listar(const Tabla& tabla) {
    std::vector<std::pair<std::string_view, std::string>> todo;
    for (const Entrada& e : tabla.entradas)
        if (auto datos = descomprimir(e.comprimido, e.tamano))
            todo.emplace_back(e.clave, std::move(*datos));
    return todo;
}

std::vector<Hash> hashes(const Tabla& tabla, std::string_view pagina) {
    std::vector<Hash> lista(tabla.globales.begin(), tabla.globales.end());
    for (const HashesDePagina& p : tabla.por_pagina)
        if (p.clave == pagina) lista.insert(lista.end(), p.hashes.begin(), p.hashes.end());
    return lista;
}

} // namespace quenlora::recursos
