#pragma once
// The tray icon with its menu, the native translation table it takes its texts from, and what
// a close of the main window does.

#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

enum class Idioma : std::uint8_t { es, en, ca };

// The table for a language name such as "ca-ES": its first two bytes "ca" give Catalan, "en"
// English, anything else (upper case, one letter, none) Spanish.
Idioma idioma_de_textos(std::optional<std::string_view> nombre);

// The JSON text of the built-in native translation table of a language.
using TablasDeTraduccion = std::function<std::string_view(Idioma)>;

// The tables the program carries.
TablasDeTraduccion tablas_integradas();

// The parsed table for a language name. A built-in table always parses; one that does not is
// a defect of the build and ends the program.
Json cargar_traducciones(std::optional<std::string_view> nombre, const TablasDeTraduccion& tablas);

// The text at `ruta` in a table; empty when it is not there or is no text.
std::string texto_de(const Json& tabla, std::initializer_list<const char*> ruta);
// `texto` with each `marca` (such as "{{count}}") replaced by `valor`.
std::string con_valor(std::string texto, std::string_view marca, std::string_view valor);

// Builds the two-item menu ("abrir", "salir") with the table's texts and the tray icon. On
// failure no icon remains; the error says what failed.
std::expected<void, std::string> crear_bandeja(Aplicacion& app, const Json& tabla);

void atender_menu_bandeja(Aplicacion& app, std::string_view id);
void atender_icono_bandeja(Aplicacion& app, const EventoIcono& evento);

// Fixed when the handler is attached to the main window.
struct EstadoDeCierre {
    Aplicacion* app = nullptr;
    std::weak_ptr<Ventana> ventana;
    bool bandeja_creada = false;
};

// For a close request of the main window: destroys the calculator window, then hides the
// main window to the tray (keeping it open) when there is a tray, the settings ask for it and
// the window is not full screen; otherwise asks the program to exit with code 0.
void atender_cierre_principal(const EstadoDeCierre& estado, EventoVentana& evento);

} // namespace quenlora
