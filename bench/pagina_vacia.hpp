#pragma once
// The empty page of the bare window's "--vacia": nothing but a background colour, so that the
// moment WebKit has painted it can be seen from outside the window.

#include <array>
#include <cstdint>
#include <string_view>

namespace quenlora::banco {

inline constexpr std::string_view pagina_vacia =
    "<!doctype html><html style=\"background:#e8f0f8\"></html>";
inline constexpr std::array<std::uint8_t, 3> color_de_la_pagina_vacia = {0xe8, 0xf0, 0xf8};

} // namespace quenlora::banco
