/*
 * Turns a ticket, an order or a till closing into one ESC/POS byte stream for a 42- or 48-column
 * printer, or into the text of the first rule it breaks. renderizar_documento fixes the width,
 * then validar_documento runs the validar overload matching the variant, and only a document that
 * passed reaches the matching renderizar overload. Each validar stops at its first failure through
 * COMPROBAR, and each renderizar starts a buffer, writes a centred header and a left-aligned body,
 * and ends with terminar.
 */
#include "caja/impresion.hpp"

#include "base/utf8.hpp"
#include "caja/qr_tributario.hpp"

namespace quenlora {
namespace {

using Comprobacion = std::expected<void, std::string>;

// Ends the calling function with the first failed check's text.
#define COMPROBAR(expresion)                                                                       \
    do {                                                                                           \
        if (auto r_ = (expresion); !r_) return std::unexpected(std::move(r_.error()));             \
    } while (false)

// Copies a fixed message into the error form that every check here returns.
std::unexpected<std::string> falla(std::string_view texto) {
    return std::unexpected(std::string(texto));
}

// Counts come first, so an oversized ticket fails on its count before any row is read. Then come
// header texts, lines, payments, tax groups, totals and the QR address, in that order. Version 1
// is the only one accepted.
Comprobacion validar(const Ticket& t) {
    if (t.version != 1) return falla(version_no_admitida);
    if (t.lineas.size() > 100) return falla(ticket_demasiadas_lineas);
    if (t.pagos.size() > 20) return falla(ticket_demasiados_pagos);
    if (t.totales.grupos.size() > 20) return falla(ticket_demasiados_grupos);
    for (const auto* texto :
         {&t.tipo_factura, &t.titulo, &t.numero, &t.fecha, &t.emisor.nombre, &t.cliente.nombre}) {
        COMPROBAR(validar_texto_impresion(*texto));
    }
    for (const auto& l : t.lineas) {
        COMPROBAR(validar_texto_impresion(l.descripcion));
        COMPROBAR(validar_importe(l.cantidad));
        COMPROBAR(validar_importe(l.importe));
    }
    for (const auto& p : t.pagos) {
        COMPROBAR(validar_texto_impresion(p.forma));
        COMPROBAR(validar_importe(p.importe));
    }
    for (const auto& g : t.totales.grupos) {
        COMPROBAR(validar_texto_impresion(g.iva_pct));
        COMPROBAR(validar_importe(g.base));
        COMPROBAR(validar_importe(g.cuota));
    }
    const auto& tt = t.totales;
    for (const auto* importe :
         {&tt.base_total, &tt.cuota_iva, &tt.cuota_recargo, &tt.retencion, &tt.total_factura}) {
        COMPROBAR(validar_importe(*importe));
    }
    // The QR is optional; when present, its address must pass the tax QR rule before any byte is
    // laid out.
    if (t.qr) COMPROBAR(validar_qr_tributario(t.qr->url));
    return {};
}

// An order's quantity is checked as printable text, not as an amount, because it is printed as
// written, cut to 12 characters.
Comprobacion validar(const Pedido& p) {
    if (p.lineas.size() > 100) return falla(pedido_demasiadas_lineas);
    COMPROBAR(validar_texto_impresion(p.estado));
    for (const auto& l : p.lineas) {
        COMPROBAR(validar_texto_impresion(l.descripcion));
        COMPROBAR(validar_texto_impresion(l.cantidad));
    }
    return {};
}

Comprobacion validar(const Cierre& c) {
    if (c.formas.size() > 20) return falla(cierre_demasiadas_formas);
    for (const auto* texto : {&c.empresa, &c.caja, &c.abierta, &c.cerrada}) {
        COMPROBAR(validar_texto_impresion(*texto));
    }
    for (const auto* importe :
         {&c.fondo, &c.entradas, &c.salidas, &c.efectivo_esperado, &c.total}) {
        COMPROBAR(validar_importe(*importe));
    }
    // The counted cash and the difference are optional: each is checked only when present, and an
    // absent one prints no row.
    if (c.contado) COMPROBAR(validar_importe(*c.contado));
    if (c.descuadre) COMPROBAR(validar_importe(*c.descuadre));
    // The cash rows of a method are printed only for "Efectivo", but every method's amounts
    // are checked.
    for (const auto& f : c.formas) {
        COMPROBAR(validar_texto_impresion(f.forma));
        for (const auto* importe : {&f.importe, &f.devuelto, &f.entregado, &f.cambio}) {
            COMPROBAR(validar_importe(*importe));
        }
    }
    return {};
}

// Decides whether the client name earns a row. Text that is not valid UTF-8 is first decoded with
// loss so it can be walked as scalars, and only a non-whitespace scalar counts: empty text or "  "
// gives false.
bool tiene_algo_visible(std::string_view texto) {
    const std::string valido =
        utf8::es_valido(texto) ? std::string(texto) : utf8::decodificar_con_perdida(texto);
    for (char32_t c : utf8::Escalares(valido)) {
        if (!utf8::es_espacio_blanco(c)) return true;
    }
    return false;
}

void terminar(BufferImpresion& b) {
    b.append("\x0A\x0A\x1D\x56\x00", 5);
}

// GS ( k: model 2, module size 6, error correction M, store the data, print the symbol.
Comprobacion escribir_qr(BufferImpresion& b, const std::string& datos) {
    // The store command's length field is 16 bits and counts three bytes of its own.
    const std::size_t largo = datos.size() + 3;
    // Length field example: 100 bytes of data give 103, written as 103 then 0 (low byte first);
    // 300 bytes give 303, written as 47 then 1. Data over 65532 bytes is refused before anything
    // is appended, so the buffer is left untouched.
    if (largo > 0xFFFF) return falla(qr_demasiado_grande);
    b.append("\x1D\x28\x6B\x04\x00\x31\x41\x32\x00", 9);
    b.append("\x1D\x28\x6B\x03\x00\x31\x43\x06", 8);
    b.append("\x1D\x28\x6B\x03\x00\x31\x45\x31", 8);
    b.append("\x1D\x28\x6B", 3);
    b.push_back(static_cast<char>(largo & 0xFF));
    b.push_back(static_cast<char>(largo >> 8));
    b.append("\x31\x50\x30", 3);
    b.append(datos); // the address as received: UTF-8, not code page 858, not normalised
    b.append("\x1D\x28\x6B\x03\x00\x31\x51\x30", 8);
    return {};
}

// The four characters "0.00" hide a row; any other spelling of zero is printed.
bool es_cero_sin_imprimir(const std::string& importe) {
    return importe == "0.00";
}

// After validation, the only failure left is the QR, whose address is checked once more right
// before its bytes are written.
std::expected<BufferImpresion, std::string> renderizar(const Ticket& t, std::size_t w) {
    auto b = iniciar_impresion();
    alinear(b, centrado);
    escribir_linea(b, t.emisor.nombre, w);
    escribir_linea(b, t.titulo + " " + t.numero, w);
    escribir_linea(b, t.fecha, w);
    alinear(b, a_la_izquierda);
    escribir_separador(b, w);
    // The prefix "Cliente: " takes 9 columns, so the name is cut to w - 9: 33 at 42 columns, 39 at
    // 48.
    if (tiene_algo_visible(t.cliente.nombre)) {
        escribir_linea(b, "Cliente: " + recortar_texto(t.cliente.nombre, w - 9));
    }
    for (const auto& l : t.lineas) {
        escribir_linea(b, l.descripcion, w);
        escribir_fila_importe(b, l.cantidad + " ×", l.importe, w);
    }
    escribir_separador(b, w);
    for (const auto& g : t.totales.grupos) {
        escribir_fila_importe(b, "Base IVA " + g.iva_pct + "%", g.base, w);
        escribir_fila_importe(b, "Cuota IVA", g.cuota, w);
    }
    escribir_fila_importe(b, "Base", t.totales.base_total, w);
    escribir_fila_importe(b, "IVA", t.totales.cuota_iva, w);
    if (!es_cero_sin_imprimir(t.totales.cuota_recargo)) {
        escribir_fila_importe(b, "Recargo", t.totales.cuota_recargo, w);
    }
    if (!es_cero_sin_imprimir(t.totales.retencion)) {
        escribir_fila_importe(b, "Retención", t.totales.retencion, w);
    }
    escribir_fila_importe(b, "TOTAL", t.totales.total_factura, w);
    for (const auto& p : t.pagos)
        escribir_fila_importe(b, "Pago " + p.forma, p.importe, w);
    // The QR alone is centred, and alignment returns to the left before the closing bytes.
    if (t.qr) {
        alinear(b, centrado);
        COMPROBAR(validar_qr_tributario(t.qr->url));
        COMPROBAR(escribir_qr(b, t.qr->url));
        alinear(b, a_la_izquierda);
    }
    terminar(b);
    return b;
}

// Each line is the quantity cut to 12, then " × " (3 columns), then the description cut to w - 15,
// so 42 columns leave 27 for the description.
std::expected<BufferImpresion, std::string> renderizar(const Pedido& p, std::size_t w) {
    auto b = iniciar_impresion();
    alinear(b, centrado);
    escribir_linea(b, "NO ES FACTURA");
    escribir_linea(b, "PEDIDO " + std::to_string(p.numero));
    alinear(b, a_la_izquierda);
    escribir_separador(b, w);
    escribir_linea(b, "Estado: " + recortar_texto(p.estado, w - 8));
    for (const auto& l : p.lineas) {
        escribir_linea(b, recortar_texto(l.cantidad, 12) + " × " +
                              recortar_texto(l.descripcion, w - 15));
    }
    terminar(b);
    return b;
}

// Each payment method gets its sales, its refunds when there were any and, only for the method
// spelled exactly "Efectivo", the amount handed over and the change; the till-wide cash figures
// follow.
std::expected<BufferImpresion, std::string> renderizar(const Cierre& c, std::size_t w) {
    auto b = iniciar_impresion();
    alinear(b, centrado);
    escribir_linea(b, c.empresa, w);
    escribir_linea(b, "CIERRE · " + recortar_texto(c.caja, w - 9));
    escribir_linea(b, "No es una factura");
    alinear(b, a_la_izquierda);
    escribir_separador(b, w);
    escribir_linea(b, "Abierta: " + recortar_texto(c.abierta, w - 9));
    escribir_linea(b, "Cerrada: " + recortar_texto(c.cerrada, w - 9));
    escribir_fila_importe(b, "Fondo", c.fondo, w);
    for (const auto& f : c.formas) {
        escribir_linea(b, f.forma, w);
        escribir_fila_importe(b, "Ventas (" + std::to_string(f.ventas) + ")", f.importe, w);
        if (f.devoluciones != 0) {
            escribir_fila_importe(b, "Devuelto (" + std::to_string(f.devoluciones) + ")",
                                  f.devuelto, w);
        }
        if (f.forma == "Efectivo") {
            escribir_fila_importe(b, "Entregado", f.entregado, w);
            escribir_fila_importe(b, "Cambio", f.cambio, w);
        }
    }
    escribir_fila_importe(b, "Entradas", c.entradas, w);
    escribir_fila_importe(b, "Salidas", c.salidas, w);
    // The drawer count is an integer turned into text for the amount column; it is not validated
    // as an amount.
    escribir_fila_importe(b, "Cajón sin cobrar", std::to_string(c.cajon), w);
    escribir_fila_importe(b, "Esperado efectivo", c.efectivo_esperado, w);
    if (c.contado) escribir_fila_importe(b, "Contado", *c.contado, w);
    if (c.descuadre) escribir_fila_importe(b, "Descuadre", *c.descuadre, w);
    escribir_fila_importe(b, "Total vendido", c.total, w);
    terminar(b);
    return b;
}

} // namespace

std::expected<void, std::string> validar_documento(const DocumentoImpresion& documento) {
    return std::visit([](const auto& d) { return validar(d); }, documento);
}

std::expected<BufferImpresion, std::string>
renderizar_documento(const DocumentoImpresion& documento, std::optional<std::uint8_t> columnas) {
    // Without a stored width, 42 is used; any width other than 42 or 48 fails here, before the
    // document is checked.
    const std::uint8_t w = columnas.value_or(columnas_por_defecto);
    if (w != 42 && w != 48) return falla(anchura_no_valida);
    COMPROBAR(validar_documento(documento));
    // From here w is 42 or 48, so every w - 15 or w - 9 in the layouts stays positive.
    return std::visit([w](const auto& d) { return renderizar(d, w); }, documento);
}

} // namespace quenlora

#undef COMPROBAR
