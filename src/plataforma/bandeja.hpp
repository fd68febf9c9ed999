#pragma once
// The icon in the desktop's notification area, with its menu.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quenlora {

// An image as rows of RGBA bytes, top row first.
struct Icono {
    std::uint32_t ancho = 0;
    std::uint32_t alto = 0;
    std::vector<std::uint8_t> rgba;
};

struct ElementoDeMenu {
    std::string id;
    std::string texto;
    bool habilitado = true;
};

enum class TipoEventoIcono : std::uint8_t { clic, doble_clic, entrar, mover, salir };
enum class BotonRaton : std::uint8_t { izquierdo, derecho, central };
enum class EstadoBoton : std::uint8_t { pulsado, soltado };

struct EventoIcono {
    TipoEventoIcono tipo = TipoEventoIcono::clic;
    BotonRaton boton = BotonRaton::izquierdo;
    EstadoBoton estado = EstadoBoton::soltado;
};

struct DescripcionBandeja {
    std::string id;
    std::string descripcion_emergente;
    std::vector<ElementoDeMenu> menu;
    // When false a left click does not open the menu (a right click does).
    bool menu_con_clic_izquierdo = true;
    std::optional<Icono> imagen;
    std::optional<std::string> titulo;
    // Both run on the main thread.
    std::function<void(const std::string& id)> al_elegir;
    std::function<void(const EventoIcono&)> al_evento_icono;
};

class Bandeja {
  public:
    virtual ~Bandeja() = default;
    // Shows the icon for the rest of the run. On failure nothing of it remains.
    virtual std::expected<void, std::string> crear(DescripcionBandeja descripcion) = 0;
};

} // namespace quenlora
