// Serving the embedded interface: the largest script answered by the internal scheme (Brotli
// decode, content type, headers), beside copying its plain bytes, which is the floor any way
// of keeping the interface inside the program has to pay.

#include <algorithm>
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "contexto/esquema.hpp"
#include "contexto/recursos.hpp"

namespace quenlora::recursos {
const Tabla& tabla_de_la_interfaz();
}

namespace {

using namespace quenlora::recursos;

// The key of the largest ".js" entry, and its plain bytes.
std::pair<std::string, std::string> mayor_script() {
    std::pair<std::string, std::string> mayor;
    for (auto& [clave, bytes] : listar(tabla_de_la_interfaz())) {
        if (clave.ends_with(".js") && bytes.size() > mayor.second.size()) {
            mayor = {std::string(clave), std::move(bytes)};
        }
    }
    return mayor;
}

const auto& script() {
    static const auto mayor = mayor_script();
    return mayor;
}

void responder_el_mayor_script(benchmark::State& estado) {
    const std::string url = "quenlora-app://localhost" + script().first;
    if (responder(tabla_de_la_interfaz(), url, "quenlora-app://localhost").estado != 200) {
        estado.SkipWithError("the script is not served");
        return;
    }
    for (auto _ : estado) {
        auto respuesta = responder(tabla_de_la_interfaz(), url, "quenlora-app://localhost");
        benchmark::DoNotOptimize(respuesta);
    }
    estado.SetLabel(script().first + ", " + std::to_string(script().second.size()) + " bytes");
}

void copiar_sus_bytes(benchmark::State& estado) {
    const std::string& bytes = script().second;
    for (auto _ : estado) {
        std::string copia(bytes.size(), '\0');
        std::memcpy(copia.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copia);
    }
}

} // namespace

BENCHMARK(responder_el_mayor_script)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(copiar_sus_bytes)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
