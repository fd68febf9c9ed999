#include "plataforma/linux/avisos_de_navegacion.hpp"

#include <algorithm>

#include "base/ascii.hpp"
#include "base/cripto.hpp"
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

// The 32 bytes of a SHA-256 written as 64 lowercase hexadecimal digits, as the start script
// writes them; none for any other text.
std::optional<std::array<unsigned char, 32>> resumen_en_hex(std::string_view texto) {
    std::array<unsigned char, 32> resumen{};
    if (texto.size() != 2 * resumen.size()) return std::nullopt;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (!ascii::es_hex(c) || ascii::es_mayuscula(c)) return std::nullopt;
        resumen[i / 2] = static_cast<unsigned char>((resumen[i / 2] << 4) | ascii::valor_hex(c));
    }
    return resumen;
}

} // namespace

std::string script_de_navegacion() {
    const std::string maximo = std::to_string(maximo_direccion_avisada);
    return quenlora::puente::rellenar_plantilla(plantilla_de_navegacion,
                                                {{"@MAXIMO@", maximo},
                                                 {"@MANEJADOR@", manejador_de_navegacion},
                                                 {"@AVISO_ENTERO@", aviso_entero},
                                                 {"@AVISO_CORTADO@", aviso_cortado}});
}

void AvisosDeNavegacion::olvidar_viejos(Instante ahora) {
    while (!avisos_.empty() &&
           (ahora - avisos_.front().cuando >= vigencia || avisos_.size() > maximo_avisos))
        avisos_.pop_front();
}

void AvisosDeNavegacion::anotar(std::string_view aviso, Instante ahora) {
    Aviso anotado{.direccion = {}, .resumen = std::nullopt, .cuando = ahora};
    if (aviso.starts_with(aviso_entero)) {
        anotado.direccion = sin_fragmento(aviso.substr(aviso_entero.size()));
    } else if (aviso.starts_with(aviso_cortado)) {
        anotado.resumen = resumen_en_hex(aviso.substr(aviso_cortado.size()));
        if (!anotado.resumen) return;
    } else {
        return;
    }
    avisos_.push_back(std::move(anotado));
    olvidar_viejos(ahora);
}

bool AvisosDeNavegacion::tomar(std::string_view direccion, Instante ahora) {
    olvidar_viejos(ahora);
    const std::string_view buscada = sin_fragmento(direccion);
    std::optional<std::array<unsigned char, 32>> resumen;
    auto it = std::find_if(avisos_.begin(), avisos_.end(), [&](const Aviso& a) {
        if (!a.resumen) return a.direccion == buscada;
        if (!resumen) resumen = cripto::sha256(buscada);
        return a.resumen == resumen;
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
