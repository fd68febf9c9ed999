// Replays a fuzz target over files and folders of inputs, for builds without libFuzzer: the
// ordinary test build runs every target over its corpus this way.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::vector<fs::path> archivos;
    for (int i = 1; i < argc; ++i) {
        const fs::path ruta = argv[i];
        if (fs::is_directory(ruta)) {
            for (const auto& e : fs::recursive_directory_iterator(ruta)) {
                if (e.is_regular_file()) archivos.push_back(e.path());
            }
        } else if (fs::is_regular_file(ruta)) {
            archivos.push_back(ruta);
        } else {
            std::fprintf(stderr, "no existe: %s\n", argv[i]);
            return 2;
        }
    }
    std::sort(archivos.begin(), archivos.end());
    for (const auto& ruta : archivos) {
        std::ifstream f(ruta, std::ios::binary);
        const std::string datos{std::istreambuf_iterator<char>(f), {}};
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(datos.data()), datos.size());
    }
    std::printf("%zu entradas reproducidas\n", archivos.size());
    return archivos.empty() ? 1 : 0;
}
