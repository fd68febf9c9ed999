#pragma once
// A whole start-up of the program for the window tests: one user with a home and a runtime
// folder of their own, the program started on the test's thread with a script played on a
// runtime worker, later starts of the real executable, and the log.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.hpp"
#include "apoyo/esperas.hpp"
#include "apoyo/procesos.hpp"
#include "app/arranque.hpp"
#include "base/archivo.hpp"
#include "contexto/configuracion.hpp"
#include "plataforma/linux/shell_gtk.hpp"

namespace quenlora::recursos {
// The real interface, and the test pages of datos/paginas-linux.
const Tabla& tabla_de_la_interfaz();
const Tabla& tabla_de_paginas();
} // namespace quenlora::recursos

namespace quenlora::prueba {

using escritorio::AplicacionGtk;
using namespace std::chrono_literals;

// Waits until `condicion` holds, for at most `limite`; gives up at once after a failed assertion
// (one in a helper of the script returns from the helper alone), so the script ends promptly.
inline bool esperar_que(const std::function<bool()>& condicion) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (!condicion()) {
        if (std::chrono::steady_clock::now() > fin || ::testing::Test::HasFatalFailure())
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// One user of the program: a home of its own (XDG folders below it) and a private runtime
// folder for the single-instance socket.
class Usuario {
  public:
    Usuario() {
        ejecucion_ = carpeta_.ruta() / "ejecucion";
        std::filesystem::create_directory(ejecucion_);
        ::chmod(ejecucion_.c_str(), 0700);
        variables_ = {{"HOME", carpeta_.ruta().string()}, {"XDG_RUNTIME_DIR", ejecucion_.string()}};
    }

    // A variable of the program's environment besides HOME and XDG_RUNTIME_DIR.
    void fijar_variable(const std::string& nombre, const std::string& valor) {
        variables_[nombre] = valor;
    }

    Entorno entorno() const {
        return [variables = variables_](std::string_view n) -> std::optional<std::string> {
            if (auto it = variables.find(std::string(n)); it != variables.end()) return it->second;
            return std::nullopt;
        };
    }
    Carpetas carpetas() const { return configuracion::carpetas_de_la_app(entorno()); }
    const std::filesystem::path& home() const { return carpeta_.ruta(); }

    std::string registro() const {
        auto texto = archivo::leer(*carpetas().registros / "quenlora.log");
        return texto ? *texto : "";
    }

    // Starts the program as its executable does, on this thread. `guion` runs on a runtime
    // worker once the set-up step is done, and plays the person; links handed over by later
    // starts go to `al_recibir_enlaces`. Answers the exit code.
    int arrancar(const recursos::Tabla& tabla, std::function<void(AplicacionGtk&)> guion,
                 std::function<void(const Json&)> al_recibir_enlaces = {}) {
        escritorio::ShellGtk shell({&tabla, {"quenlora"}, home().string(), entorno(), {}});
        ServiciosDeArranque servicios = servicios_del_programa();
        servicios.vigilar_correo = [guion](Aplicacion& app) {
            guion(dynamic_cast<AplicacionGtk&>(app));
            // A failed assertion returned from the script: its message is recorded, so the
            // program ends now rather than after waiting for an end that will not come.
            if (::testing::Test::HasFatalFailure()) return app.salir(98);
            // A script that should have ended the program and did not.
            if (app.tiempo_de_ejecucion().dormir(limite)) {
                ADD_FAILURE() << "el programa no terminó";
                app.salir(99);
            }
        };
        servicios.atender_enlaces_recibidos = [al_recibir_enlaces](Aplicacion&, const Json& c) {
            if (al_recibir_enlaces) al_recibir_enlaces(c);
        };
        std::ostringstream errores;
        const int codigo = quenlora::arrancar(shell, servicios, errores);
        EXPECT_EQ(errores.str(), "");
        return codigo;
    }

    // A later start of the real executable with these arguments, as this user; answers its
    // exit code and passes on what it wrote to its standard error.
    int otro_arranque(const std::vector<std::string>& argumentos) const {
        std::vector<std::string> textos{QUENLORA_EJECUTABLE};
        textos.insert(textos.end(), argumentos.begin(), argumentos.end());
        const auto salida =
            ejecutar(std::move(textos),
                     entorno_de_prueba(variables_, [](std::string_view) { return true; }));
        std::cerr << salida.errores;
        return salida.codigo;
    }

  private:
    prueba::CarpetaTemporal carpeta_;
    std::filesystem::path ejecucion_;
    std::map<std::string, std::string> variables_;
};

// The title of the document of a web view; empty when there is none.
inline std::string titulo_de(AplicacionGtk& app, const std::string& etiqueta) {
    return app
        .en_hilo_principal_y_esperar([&] {
            auto v = app.vista_gtk(etiqueta);
            const char* t = v ? webkit_web_view_get_title(v->widget()) : nullptr;
            return std::string(t != nullptr ? t : "");
        })
        .value_or("");
}

// How many colours a capture holds: a page that painted only its background has few.
inline std::size_t colores_distintos(GdkPixbuf* imagen) {
    std::unordered_set<std::uint32_t> colores;
    const int canales = gdk_pixbuf_get_n_channels(imagen);
    const int paso = gdk_pixbuf_get_rowstride(imagen);
    const guchar* pixeles = gdk_pixbuf_read_pixels(imagen);
    for (int y = 0; y < gdk_pixbuf_get_height(imagen); ++y)
        for (int x = 0; x < gdk_pixbuf_get_width(imagen); ++x) {
            const guchar* p = pixeles + y * paso + x * canales;
            colores.insert((std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]);
        }
    return colores.size();
}

// The log lines of one origin, in order.
inline std::vector<std::string> lineas_de(const std::string& registro, std::string_view origen) {
    std::vector<std::string> lineas;
    std::istringstream texto(registro);
    const std::string marca = "[" + std::string(origen) + "] ";
    for (std::string linea; std::getline(texto, linea);)
        if (auto pos = linea.find(marca); pos != std::string::npos)
            lineas.push_back(linea.substr(pos + marca.size()));
    return lineas;
}

// How many times the test page has loaded in the main window: it writes "lista" each time.
inline std::ptrdiff_t cargas_de_la_pagina(const Usuario& usuario) {
    auto lineas = lineas_de(usuario.registro(), "prueba");
    return std::count(lineas.begin(), lineas.end(), "lista");
}

// The web processes of WebKit running below this process (the sandbox may sit in between).
inline std::set<pid_t> procesos_web() {
    auto padre_de = [](pid_t pid) -> pid_t {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string linea;
        std::getline(stat, linea);
        const auto fin = linea.rfind(')');
        if (fin == std::string::npos) return 0;
        std::istringstream resto(linea.substr(fin + 2));
        char estado = 0;
        pid_t padre = 0;
        resto >> estado >> padre;
        return padre;
    };
    std::set<pid_t> r;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string nombre = e.path().filename().string();
        if (nombre.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream linea_de_ordenes(e.path() / "cmdline");
        std::string orden;
        std::getline(linea_de_ordenes, orden, '\0');
        if (!orden.ends_with("WebKitWebProcess")) continue;
        const pid_t pid = std::stoi(nombre);
        for (pid_t p = padre_de(pid); p > 1; p = padre_de(p))
            if (p == ::getpid()) {
                r.insert(pid);
                break;
            }
    }
    return r;
}

} // namespace quenlora::prueba
