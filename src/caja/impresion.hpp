#pragma once
// Checking a print document field by field and laying it out for 42 or 48 columns as ESC/POS
// bytes. Pure: no settings, no printer; the till command supplies the width and sends the bytes.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "caja/documentos.hpp"
#include "caja/escpos.hpp"

namespace quenlora {

inline constexpr std::string_view anchura_no_valida = "La anchura debe ser de 42 o 48 columnas";
inline constexpr std::string_view version_no_admitida = "Versión del ticket no admitida";
inline constexpr std::string_view ticket_demasiadas_lineas = "El ticket tiene demasiadas líneas";
inline constexpr std::string_view ticket_demasiados_pagos = "El ticket tiene demasiados pagos";
inline constexpr std::string_view ticket_demasiados_grupos =
    "El ticket tiene demasiados grupos de impuestos";
inline constexpr std::string_view pedido_demasiadas_lineas = "El pedido tiene demasiadas líneas";
inline constexpr std::string_view cierre_demasiadas_formas =
    "El cierre tiene demasiadas formas de pago";
inline constexpr std::string_view qr_demasiado_grande = "El QR supera el tamaño permitido";

// The paper width when the till settings hold none.
inline constexpr std::uint8_t columnas_por_defecto = 42;

// Every rule of the document's variant, in order; the error is the first failing rule's text.
std::expected<void, std::string> validar_documento(const DocumentoImpresion& documento);

// The width check, the validation and the layout, in this order: the whole byte stream for the
// printer, or the text of the first rule that failed. `columnas` is the till settings' width.
std::expected<BufferImpresion, std::string>
renderizar_documento(const DocumentoImpresion& documento, std::optional<std::uint8_t> columnas);

} // namespace quenlora
