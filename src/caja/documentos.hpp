#pragma once
// The documents the till page prints (receipt, order, till closing) and their strict readers.
// Amounts stay texts exactly as the page formatted them: nothing here does arithmetic.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.hpp"

namespace quenlora {

struct Parte {
    std::string nombre;
    std::optional<std::string> nif; // kept, never printed

    bool operator==(const Parte&) const = default;
};

struct Linea {
    std::string descripcion;
    std::string cantidad; // amount text
    std::string importe;  // amount text

    bool operator==(const Linea&) const = default;
};

struct Grupo {
    std::string iva_pct;
    std::string base;
    std::string cuota;

    bool operator==(const Grupo&) const = default;
};

struct Totales {
    std::vector<Grupo> grupos;
    std::string base_total;
    std::string cuota_iva;
    std::string cuota_recargo;
    std::string retencion;
    std::string total_factura;

    bool operator==(const Totales&) const = default;
};

struct Pago {
    std::string forma;
    std::string importe;

    bool operator==(const Pago&) const = default;
};

struct Qr {
    std::string url;

    bool operator==(const Qr&) const = default;
};

struct Ticket {
    std::uint8_t version = 0;
    std::uint64_t factura_id = 0; // kept, never printed
    std::string tipo_factura;     // checked, never printed
    std::string titulo;
    std::string numero;
    std::string fecha;
    Parte emisor;
    Parte cliente;
    std::vector<Linea> lineas;
    Totales totales;
    std::optional<Qr> qr;
    std::vector<Pago> pagos;

    bool operator==(const Ticket&) const = default;
};

struct PedidoLinea {
    std::string descripcion;
    std::string cantidad; // free text, not an amount

    bool operator==(const PedidoLinea&) const = default;
};

struct Pedido {
    std::uint64_t numero = 0;
    std::string estado;
    std::vector<PedidoLinea> lineas;

    bool operator==(const Pedido&) const = default;
};

struct FormaCierre {
    std::string forma;
    std::uint32_t ventas = 0;
    std::string importe;
    std::uint32_t devoluciones = 0;
    std::string devuelto;
    std::string entregado;
    std::string cambio;

    bool operator==(const FormaCierre&) const = default;
};

struct Cierre {
    std::string empresa;
    std::string caja;
    std::string abierta;
    std::string cerrada;
    std::string fondo;
    std::vector<FormaCierre> formas;
    std::string entradas;
    std::string salidas;
    std::uint32_t cajon = 0;
    std::string efectivo_esperado;
    std::optional<std::string> contado;
    std::optional<std::string> descuadre;
    std::string total;

    bool operator==(const Cierre&) const = default;
};

// Tagged by "tipo": "ticket", "pedido" or "cierre".
using DocumentoImpresion = std::variant<Ticket, Pedido, Cierre>;

// Reads a document from its JSON value: an object holding "tipo" beside the variant's fields, or
// an array whose first element is the tag and the rest the fields in order. Every nested record
// may also come in either form. The error describes the first fault, with the path to the field
// in front ("lineas[2].importe: invalid type: ...").
std::expected<DocumentoImpresion, std::string> leer_documento_impresion(const Json& valor);

// The argument record of `imprimir_documento`: reads its key "documento". The error is the whole
// text the call is refused with; it names the argument and the command.
std::expected<DocumentoImpresion, std::string> leer_argumento_documento(const Json& argumentos);

// The same from the argument record's JSON text, read strictly: a key written twice anywhere in
// it refuses the call (a parsed value can no longer show the repetition).
std::expected<DocumentoImpresion, std::string>
leer_argumento_documento_de_texto(std::string_view texto);

} // namespace quenlora
