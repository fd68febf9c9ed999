#include "plataforma/linux/avisos_de_navegacion.hpp"

#include <algorithm>

#include "base/json.hpp"
#include "nucleo/puente.hpp"

namespace quenlora::escritorio {

// The start script as written in navegacion.js, embedded when the program is built.
extern const std::string_view plantilla_de_navegacion;

namespace {

// A notice is for the navigation its click or submit starts within the same task; an older one
// belongs to a click whose navigation the page cancelled.
constexpr auto vigencia = std::chrono::seconds(2);
// Bounds on what a page can make the view keep.
constexpr std::size_t maximo_avisos = 16;
constexpr std::size_t maximo_pendientes = 16;

// The fragment never reaches the server and WebKit may or may not keep it in the request.
std::string_view sin_fragmento(std::string_view direccion) {
    return direccion.substr(0, direccion.find('#'));
}

} // namespace

std::string script_de_navegacion() {
    const std::string maximo = std::to_string(maximo_direccion_avisada);
    return quenlora::puente::rellenar_plantilla(
        plantilla_de_navegacion, {{"@MAXIMO@", maximo}, {"@MANEJADOR@", manejador_de_navegacion}});
}

void AvisosDeNavegacion::olvidar_viejos(Instante ahora) {
    while (!avisos_.empty() &&
           (ahora - avisos_.front().cuando >= vigencia || avisos_.size() > maximo_avisos))
        avisos_.pop_front();
}

void AvisosDeNavegacion::anotar(std::string_view aviso, Instante ahora) {
    const bool cortada = aviso.starts_with(' ');
    if (cortada) aviso.remove_prefix(1);
    avisos_.push_back({std::string(sin_fragmento(aviso)), cortada, ahora});
    olvidar_viejos(ahora);
}

bool AvisosDeNavegacion::tomar(std::string_view direccion, Instante ahora) {
    olvidar_viejos(ahora);
    const std::string_view buscada = sin_fragmento(direccion);
    auto it = std::find_if(avisos_.begin(), avisos_.end(), [&](const Aviso& a) {
        return a.cortada ? buscada.starts_with(a.direccion) : a.direccion == buscada;
    });
    if (it == avisos_.end()) return false;
    avisos_.erase(it);
    return true;
}

void AvisosDeNavegacion::dejar_para_la_respuesta(std::string_view direccion, bool por_la_persona) {
    pendientes_.push_back({std::string(sin_fragmento(direccion)), por_la_persona});
    if (pendientes_.size() > maximo_pendientes) pendientes_.pop_front();
}

bool AvisosDeNavegacion::por_la_persona(std::string_view direccion) const {
    for (auto it = pendientes_.rbegin(); it != pendientes_.rend(); ++it)
        if (it->direccion == sin_fragmento(direccion)) return it->por_la_persona;
    return false;
}

} // namespace quenlora::escritorio
