/*
 * Checks the generated resource table against the files under tests/datos/interfaz. Each `Entrada`
 * holds a key, its Brotli-compressed bytes and its decompressed size. `obtener` and `listar`
 * decompress entries, and `hashes` joins the table's global script hashes with any per-page ones.
 * The last tests drive `descomprimir` directly with broken streams and with streams made here by
 * the Brotli encoder.
 */
#include "contexto/recursos.hpp"

#include <filesystem>
#include <set>

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "base/archivo.hpp"
#include "base/cripto.hpp"

namespace quenlora::recursos {

// Built at build time by generar_recursos from tests/datos/interfaz.
const Tabla& tabla_de_prueba();

namespace {

namespace fs = std::filesystem;
// QUENLORA_DATOS_PRUEBA is a path supplied to the build; the resources come from its interfaz
// folder.
const fs::path carpeta = fs::path(QUENLORA_DATOS_PRUEBA) / "interfaz";

// Formats a SHA-256 digest as a quoted CSP source. Its 32 bytes give 44 base64 characters, so the
// result is 8 + 44 + 1 = 53 characters long.
std::string hash_de(std::string_view datos) {
    const auto resumen = cripto::sha256(datos);
    return "'sha256-" + cripto::base64(std::string(resumen.begin(), resumen.end())) + "'";
}

TEST(Recursos, CadaArchivoDeLaCarpetaEsUnaEntradaConSusBytes) {
    std::set<std::string> en_disco;
    // Each regular file becomes a key of "/" plus its path relative to the folder, with forward
    // slashes, e.g. "/guia/index.html".
    for (const auto& a : fs::recursive_directory_iterator(carpeta))
        if (a.is_regular_file())
            en_disco.insert(
                std::string("/").append(fs::relative(a.path(), carpeta).generic_string()));
    std::set<std::string> en_tabla;
    for (const Entrada& e : tabla_de_prueba().entradas)
        en_tabla.insert(std::string(e.clave));
    EXPECT_EQ(en_tabla, en_disco);

    const auto todo = listar(tabla_de_prueba());
    ASSERT_EQ(todo.size(), en_disco.size());
    for (const auto& [clave, datos] : todo) {
        // `substr(1)` drops the key's leading slash, so the path is resolved inside the folder.
        EXPECT_EQ(datos, archivo::leer(carpeta / std::string(clave).substr(1)).value()) << clave;
        EXPECT_EQ(obtener(tabla_de_prueba(), clave), datos) << clave;
    }
    // The stored size must equal the length of the decompressed bytes; a missing entry would count
    // as 0.
    for (const Entrada& e : tabla_de_prueba().entradas)
        EXPECT_EQ(e.tamano, obtener(tabla_de_prueba(), e.clave).value_or("").size()) << e.clave;
}

// The first bits of a Brotli stream give its window: 1, then 5 in three bits, is 17 + 5 bits.
TEST(Recursos, CadaFlujoDeclaraUnaVentanaDe22Bits) {
    for (const Entrada& e : tabla_de_prueba().entradas) {
        ASSERT_FALSE(e.comprimido.empty()) << e.clave;
        // The low four bits 1011 read as a first bit of 1 and then 101, which is 5.
        EXPECT_EQ(static_cast<unsigned char>(e.comprimido[0]) & 0x0F, 0x0B) << e.clave;
    }
}

TEST(Recursos, UnHashPorScriptDeLosBytesQueSeSirven) {
    const Tabla& tabla = tabla_de_prueba();
    std::set<std::string> esperados;
    for (const Entrada& e : tabla.entradas)
        if (e.clave.ends_with(".js")) esperados.insert(hash_de(*obtener(tabla, e.clave)));
    // The hashes are taken over the decompressed bytes, which are the bytes served; the test data
    // holds exactly two scripts.
    ASSERT_EQ(esperados.size(), 2u);
    std::set<std::string> globales;
    for (const Hash& h : tabla.globales) {
        EXPECT_EQ(h.tipo, TipoDeHash::script);
        // 53 is the length of a quoted sha256 source, as worked out at `hash_de`.
        EXPECT_EQ(h.fuente.size(), 53u);
        globales.insert(std::string(h.fuente));
    }
    EXPECT_EQ(globales, esperados);
}

TEST(Recursos, LosHashesDeUnaPaginaSonLosGlobalesMasLosSuyos) {
    const Tabla& tabla = tabla_de_prueba();
    ASSERT_FALSE(tabla.por_pagina.empty());
    EXPECT_EQ(tabla.por_pagina[0].clave, "/ayuda.html");
    // Pages with no entry of their own, including one that does not exist, get only the global
    // hashes, in the table's order.
    for (std::string_view pagina : {"/index.html", "/guia/index.html", "/no-existe"}) {
        const auto lista = hashes(tabla, pagina);
        ASSERT_EQ(lista.size(), tabla.globales.size()) << pagina;
        for (std::size_t i = 0; i < lista.size(); ++i)
            EXPECT_EQ(lista[i].fuente, tabla.globales[i].fuente);
    }

    static constexpr Hash de_la_pagina[] = {{TipoDeHash::estilo, "'sha256-propio'"}};
    static constexpr HashesDePagina paginas[] = {{"/index.html", de_la_pagina}};
    // A table built here reuses the real entries and globals but adds one style hash for
    // /index.html. It shows a page's own hashes come after the globals.
    const Tabla con_propios{tabla.entradas, tabla.globales, paginas};
    const auto lista = hashes(con_propios, "/index.html");
    ASSERT_EQ(lista.size(), tabla.globales.size() + 1);
    EXPECT_EQ(lista.back().fuente, "'sha256-propio'");
}

TEST(Recursos, UnaClaveInexactaOUnFlujoRotoNoSonArchivo) {
    const Tabla& tabla = tabla_de_prueba();
    // Keys match only exactly: no missing leading slash, no case folding, no trailing slash, no
    // directory and no empty key.
    for (std::string_view clave : {"index.html", "/INDEX.HTML", "/index.html/", "/assets", ""})
        EXPECT_FALSE(obtener(tabla, clave).has_value()) << clave;

    const std::string bueno(tabla.entradas[0].comprimido);
    EXPECT_TRUE(descomprimir(bueno).has_value());
    // A stream cut by one byte, one with a byte appended, plain text and empty input all fail to
    // decompress.
    EXPECT_FALSE(descomprimir(bueno.substr(0, bueno.size() - 1)).has_value());
    EXPECT_FALSE(descomprimir(bueno + "x").has_value());
    EXPECT_FALSE(descomprimir("esto no es brotli").has_value());
    EXPECT_FALSE(descomprimir("").has_value());
}

// Streams from 0 bytes to far beyond the compressed size: without a size the output buffer
// grows as needed; with one, only that exact size decodes.
TEST(Recursos, SeDescomprimeElFlujoEnteroSeaCualSeaSuTamano) {
    // The sizes run from empty to 3 << 20 = 3 MiB, with 63, 64 and 65 around a power of two.
    for (std::size_t tamano : {0u, 1u, 63u, 64u, 65u, 4096u, 3u << 20}) {
        std::string datos(tamano, '\0');
        // A repeating pattern of 13 letters keeps the stream much smaller than the data.
        for (std::size_t i = 0; i < tamano; ++i)
            datos[i] = static_cast<char>((i * 7) % 13 + 'a');
        std::string flujo(BrotliEncoderMaxCompressedSize(tamano) + 16, '\0');
        std::size_t largo = flujo.size();
        // Quality 5 with a 22-bit window, the same window the generated streams declare.
        ASSERT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, datos.size(),
                                          reinterpret_cast<const std::uint8_t*>(datos.data()),
                                          &largo, reinterpret_cast<std::uint8_t*>(flujo.data())));
        flujo.resize(largo);
        EXPECT_EQ(descomprimir(flujo), datos) << tamano;
        // With no data there is no nonzero size to check, so the empty case is tested only without
        // a size.
        if (tamano == 0) continue;
        EXPECT_EQ(descomprimir(flujo, tamano), datos) << tamano;
        if (tamano > 1) {
            // A declared size one short fails, and so does one over, so only the exact size
            // decodes.
            EXPECT_FALSE(descomprimir(flujo, tamano - 1).has_value()) << tamano;
        }
        EXPECT_FALSE(descomprimir(flujo, tamano + 1).has_value()) << tamano;
    }
}

} // namespace
} // namespace quenlora::recursos
