// Reading what a page or the update server sends: a bridge message of 1 MiB whose arguments
// are one object of many keys, and an update manifest of 1 MiB made of many keys, each read by
// the reader the program uses for it. Beside them, the same texts read by the library's own
// parser into its sorted map, which finds a key in logarithmic time: the floor of reading a
// text of that size into a value at all.

#include <string>

#include <benchmark/benchmark.h>

#include "base/json.hpp"

namespace {

using namespace quenlora;

constexpr std::size_t un_mib = 1024 * 1024;

// `{"k0":0,"k1":0,...}` just under `bytes` long.
std::string objeto_de_muchas_claves(std::size_t bytes) {
    std::string texto = "{";
    for (std::size_t i = 0;; ++i) {
        std::string miembro = "\"k" + std::to_string(i) + "\":0";
        if (texto.size() + miembro.size() + 2 > bytes) break;
        if (i > 0) texto += ',';
        texto += miembro;
    }
    return texto + "}";
}

const std::string& mensaje() {
    static const std::string texto = [] {
        const std::string cabeza =
            R"({"secreto":"0123456789abcdef0123456789abcdef0123456789a","comando":"anotar_registro","argumentos":)";
        return cabeza + objeto_de_muchas_claves(un_mib - cabeza.size() - 1) + "}";
    }();
    return texto;
}

const std::string& manifiesto() {
    static const std::string texto = [] {
        const std::string cabeza = R"({"version":"9.9.9","notes":"",)";
        const std::string claves = objeto_de_muchas_claves(un_mib - cabeza.size() + 1);
        return cabeza + claves.substr(1);
    }();
    return texto;
}

void etiquetar(benchmark::State& estado, const std::string& texto) {
    estado.SetBytesProcessed(static_cast<std::int64_t>(estado.iterations() * texto.size()));
    estado.SetLabel(std::to_string(texto.size()) + " bytes");
}

void mensaje_del_puente(benchmark::State& estado) {
    for (auto _ : estado) {
        auto leido = json::leer_senalando_repetidas(mensaje());
        if (!leido) estado.SkipWithError(leido.error().c_str());
        benchmark::DoNotOptimize(leido);
    }
    etiquetar(estado, mensaje());
}

void manifiesto_de_actualizacion(benchmark::State& estado) {
    for (auto _ : estado) {
        auto leido = json::leer(manifiesto(), json::Repetidas::ultima_vale);
        if (!leido) estado.SkipWithError(leido.error().c_str());
        benchmark::DoNotOptimize(leido);
    }
    etiquetar(estado, manifiesto());
}

void suelo(benchmark::State& estado, const std::string& texto) {
    for (auto _ : estado) {
        auto leido = nlohmann::json::parse(texto);
        benchmark::DoNotOptimize(leido);
    }
    etiquetar(estado, texto);
}

void mensaje_del_puente_suelo(benchmark::State& estado) {
    suelo(estado, mensaje());
}
void manifiesto_de_actualizacion_suelo(benchmark::State& estado) {
    suelo(estado, manifiesto());
}

} // namespace

BENCHMARK(mensaje_del_puente)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(mensaje_del_puente_suelo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(manifiesto_de_actualizacion)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(manifiesto_de_actualizacion_suelo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_MAIN();
