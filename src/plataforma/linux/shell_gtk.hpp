#pragma once
// The shell on GTK 3 and WebKitGTK 4.1: builds the application context, claims the single
// instance before anything else (a later start hands its command line over and ends without
// opening the display), builds the application, creates the configured main window, runs the
// set-up step and the main loop, and restarts the process when asked.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/carpetas.hpp"
#include "contexto/recursos.hpp"
#include "plataforma/linux/aplicacion_gtk.hpp"
#include "plataforma/linux/instancia_unica.hpp"
#include "plataforma/shell.hpp"

namespace quenlora::escritorio {

struct OpcionesDelShell {
    const recursos::Tabla* tabla = nullptr; // the embedded interface
    std::vector<std::string> argumentos;    // the process's command line, program path first
    std::string directorio;                 // its working directory
    Entorno entorno;                        // its environment
    // The executable's path read at start, before an update could replace the file behind it:
    // the path a restart starts again.
    std::optional<std::filesystem::path> programa;
};

// The application's icon, decoded from the interface's brand mark; the reason when the table
// has no usable image.
std::expected<Icono, std::string> icono_de_la_tabla(const recursos::Tabla& tabla);

class ShellGtk final : public Shell {
  public:
    explicit ShellGtk(OpcionesDelShell opciones);
    ~ShellGtk() override;
    ShellGtk(const ShellGtk&) = delete;
    ShellGtk& operator=(const ShellGtk&) = delete;

    std::expected<void, std::string> construir_contexto() override;
    std::expected<Construccion, std::string> construir(Montaje montaje) override;
    std::expected<int, std::string> ejecutar() override;

    // The application once built (for the tests); null before.
    AplicacionGtk* aplicacion() { return app_.get(); }

  private:
    OpcionesDelShell opciones_;
    std::optional<Icono> icono_;
    Carpetas carpetas_;
    std::optional<Montaje> montaje_;
    std::shared_ptr<HiloPrincipalGtk> hilo_;
    std::unique_ptr<InstanciaUnicaLinux> instancia_;
    std::unique_ptr<AplicacionGtk> app_;
};

} // namespace quenlora::escritorio
