// An update package unpacked beside a program folder in a temporary folder: whatever it holds,
// nothing is written outside the new folder.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/instalacion.hpp"
#include "fuzz/objetivo.hpp"

namespace fs = std::filesystem;

namespace {

// The shared-memory file system when there is one: unpacking syncs every file and folder to
// disk, which on a disk costs far more than the reading under test; in memory a sync is free,
// and what is written where stays the same.
fs::path carpeta_temporal() {
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path();
}

// A program folder of its own in the temporary folder, removed when the run ends.
struct Carpetas {
    fs::path raiz = carpeta_temporal() / ("quenlora-fuzz-paquete-" + std::to_string(::getpid()));
    Carpetas() {
        fs::remove_all(raiz);
        fs::create_directories(raiz / "programa");
        std::ofstream(raiz / "programa" / std::string(quenlora::instalacion::archivo_de_marca));
    }
    ~Carpetas() { fs::remove_all(raiz); }
};

} // namespace

QUENLORA_OBJETIVO_FUZZ {
    using namespace quenlora;
    static const Carpetas carpetas;
    const fs::path& raiz = carpetas.raiz;
    const auto nueva = instalacion::preparar(entrada, raiz / "programa", "quenlora");
    std::size_t entradas = 0;
    for (const auto& e : fs::directory_iterator(raiz)) {
        (void)e;
        ++entradas;
    }
    if (nueva) {
        fuzz::comprobar(nueva->parent_path() == raiz, "la carpeta nueva está junto a la vieja");
        fs::remove_all(*nueva);
    }
    fuzz::comprobar(entradas <= 2, "nada se escribe fuera de la carpeta nueva");
    for (const auto& e : fs::directory_iterator(raiz))
        if (e.path().filename() != "programa") fs::remove_all(e.path());
}
