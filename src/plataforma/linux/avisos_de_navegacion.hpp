#pragma once
// Which frame navigates, as far as a product view can tell before anything is requested.
// WebKit asks whether a navigation may go without saying which frame it is for; a start script
// in the top frame announces the links and forms that frame follows, and a navigation that
// matches a fresh notice is the top frame's. The rest are told apart only when their answer
// comes, and this keeps, for them, whether the person started them. Main thread only.

#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace quenlora::escritorio {

// The script message handler, in the program's script world, the start script posts to.
inline constexpr std::string_view manejador_de_navegacion = "quenloraNavegacion";

// The longest address a notice carries, in UTF-16 units: far above a link of a product page,
// and it bounds what the notices kept can hold. A notice carries the address after
// `aviso_entero`, or, for a longer one, the hexadecimal SHA-256 of its UTF-8 after
// `aviso_cortado`; neither mark is part of any address. The start script writes its notices
// with these marks, filled in when it is made.
inline constexpr std::size_t maximo_direccion_avisada = 8192;
inline constexpr std::string_view aviso_entero = "entera:";
inline constexpr std::string_view aviso_cortado = "cortada:";

// The start script, for the program's script world in the top frame of a view whose
// navigations the program decides.
std::string script_de_navegacion();

class AvisosDeNavegacion {
  public:
    using Instante = std::chrono::steady_clock::time_point;

    // The top document is about to follow the address `aviso` names; a text of any other form
    // is no notice.
    void anotar(std::string_view aviso, Instante ahora);
    // Whether a navigation to `direccion` is one the top document announced; the notice is used
    // up.
    bool tomar(std::string_view direccion, Instante ahora);

    // A navigation left to be decided when its answer comes.
    void dejar_para_la_respuesta(std::string_view direccion, bool por_la_persona);
    // Whether the person started the navigation to `direccion` left for its answer.
    bool por_la_persona(std::string_view direccion) const;

  private:
    struct Aviso {
        std::string direccion; // without its fragment; empty for a long one
        std::optional<std::array<unsigned char, 32>> resumen; // of a long one
        Instante cuando;
    };
    struct Pendiente {
        std::string direccion;
        bool por_la_persona;
    };
    void olvidar_viejos(Instante ahora);

    std::deque<Aviso> avisos_;
    std::deque<Pendiente> pendientes_;
};

} // namespace quenlora::escritorio
