#pragma once
// A product view whose page could not show: its web process ended (it crashed or was killed)
// or its certificate was refused. The view is hidden, so the interface's cover of the product
// shows in its place, and the main window is told why; after a process end the view reloads by
// itself, a few times at most within a while, never in a loop.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "plataforma/aplicacion.hpp"
#include "plataforma/vista_web.hpp"

namespace quenlora {

// Told to the main window, with {"clave", "motivo": "proceso" | "certificado", "recarga"}:
// `recarga` says whether the view is being reloaded by itself.
inline constexpr std::string_view evento_producto_interrumpido = "producto-interrumpido";

// How many times a view is reloaded after its process ended within the window below.
inline constexpr std::size_t recargas_tras_caida = 3;
inline constexpr auto ventana_de_caidas = std::chrono::minutes(2);

void al_interrumpirse_producto(Aplicacion& app, const std::string& clave, FalloDeVista fallo);

} // namespace quenlora
