#pragma once
// What the measurements read of processes: the resident memory of a process and of the
// processes it started (WebKit's web and network processes), and the statistics of samples.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/types.h>

namespace quenlora::banco {

// VmRSS of a process in KiB; 0 when it is gone.
inline long rss_kib(pid_t pid) {
    std::ifstream estado("/proc/" + std::to_string(pid) + "/status");
    std::string linea;
    while (std::getline(estado, linea))
        if (linea.rfind("VmRSS:", 0) == 0) return std::stol(linea.substr(6));
    return 0;
}

inline std::optional<pid_t> padre_de(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string texto;
    std::getline(stat, texto);
    auto cierre = texto.rfind(')');
    if (cierre == std::string::npos) return std::nullopt;
    std::istringstream resto(texto.substr(cierre + 2));
    char estado = 0;
    pid_t padre = 0;
    resto >> estado >> padre;
    return padre;
}

// Every process below `raiz`, at any depth.
inline std::vector<pid_t> descendientes(pid_t raiz) {
    namespace fs = std::filesystem;
    std::map<pid_t, pid_t> padres;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string n = e.path().filename();
        if (n.empty() || !std::all_of(n.begin(), n.end(), ::isdigit)) continue;
        if (auto p = padre_de(std::stoi(n))) padres[std::stoi(n)] = *p;
    }
    std::vector<pid_t> todos{raiz};
    for (std::size_t i = 0; i < todos.size(); ++i)
        for (const auto& [hijo, padre] : padres)
            if (padre == todos[i]) todos.push_back(hijo);
    todos.erase(todos.begin());
    return todos;
}

// The resident memory of `raiz` and of every process below it, in MiB.
inline double memoria_total_mib(pid_t raiz) {
    long total = rss_kib(raiz);
    for (pid_t hijo : descendientes(raiz))
        total += rss_kib(hijo);
    return total / 1024.0;
}

// The value below which a fraction `p` (0 to 1) of the samples lie (nearest rank).
inline double percentil(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto rango = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(rango, v.size() - 1)];
}

inline double mediana(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace quenlora::banco
