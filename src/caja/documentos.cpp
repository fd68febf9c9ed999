/*
 * Reads the documents sent for printing from JSON into a `DocumentoImpresion`. Each record type
 * has an `Esquema` specialization giving its name, its fields with their presence, and pointers to
 * the members they fill, in the same order. The `leer_valor` overloads are chosen by member type,
 * and records hand each field to `leer_campo`, which picks the member by index. A fault travels
 * back up as a `Fallo`, and `dentro_de` puts each field name or index in front of its path from
 * the inside out. `leer_documento` picks the variant by its "tipo" tag, and the public functions
 * add the argument record, strict text parsing and the command's error prefix on top.
 */
#include "caja/documentos.hpp"

#include <array>
#include <span>
#include <tuple>

#include "base/json_registro.hpp"

namespace quenlora {
namespace {

// A reading fault: what went wrong, and the path to the field where it happened.
struct Fallo {
    // Empty while the fault is inside the reader that found it; filled only as the fault returns
    // through `dentro_de`.
    std::string ruta;
    std::string descripcion;

    explicit Fallo(std::string descripcion_) : descripcion(std::move(descripcion_)) {}
    Fallo(std::string ruta_, std::string descripcion_)
        : ruta(std::move(ruta_)), descripcion(std::move(descripcion_)) {}
};
using Lectura = std::expected<void, Fallo>;

// A fault with no path yet; it converts both to `Lectura` and to the document result.
std::unexpected<Fallo> fallo(std::string descripcion) {
    return std::unexpected(Fallo(std::move(descripcion)));
}

// Puts one step of the path in front of the fault's path: a field name or "[index]".
Lectura dentro_de(Lectura r, const std::string& paso) {
    // A success passes through unchanged.
    if (!r) {
        auto& ruta = r.error().ruta;
        // No dot before an index or into an empty path. A fault in `importe` of element 2 of
        // `lineas` goes "" → "importe" → "[2].importe" → "lineas[2].importe", the innermost step
        // applied first.
        const bool pegado = ruta.empty() || ruta.front() == '[';
        ruta = paso + (pegado ? "" : ".") + ruta;
    }
    return r;
}

// A fault found at the top level, such as a missing "tipo" in the object, has no path and prints
// only its description.
std::string mensaje(const Fallo& f) {
    return f.ruta.empty() ? f.descripcion : f.ruta + ": " + f.descripcion;
}

using json::Campo;
// These presence markers are interpreted by `json::leer_registro`; this file only attaches them to
// fields.
constexpr auto opcional = json::Presencia::opcional;
constexpr auto omitible = json::Presencia::omitible_en_objeto;

// Each record's name, its fields in the order of the array form, and the members they fill in
// the same order.
template <class R> struct Esquema;

// The `campos` and `miembros` entries must agree in count and order. `leer_campo` asserts the
// count, but a swapped order would silently fill the wrong member.
template <> struct Esquema<Parte> {
    static constexpr std::string_view nombre = "Parte";
    static constexpr std::array<Campo, 2> campos = {{{"nombre"}, {"nif", opcional}}};
    static constexpr auto miembros = std::make_tuple(&Parte::nombre, &Parte::nif);
};

template <> struct Esquema<Linea> {
    static constexpr std::string_view nombre = "Linea";
    static constexpr std::array<Campo, 3> campos = {{{"descripcion"}, {"cantidad"}, {"importe"}}};
    static constexpr auto miembros =
        std::make_tuple(&Linea::descripcion, &Linea::cantidad, &Linea::importe);
};

template <> struct Esquema<Grupo> {
    static constexpr std::string_view nombre = "Grupo";
    static constexpr std::array<Campo, 3> campos = {{{"iva_pct"}, {"base"}, {"cuota"}}};
    static constexpr auto miembros = std::make_tuple(&Grupo::iva_pct, &Grupo::base, &Grupo::cuota);
};

template <> struct Esquema<Totales> {
    static constexpr std::string_view nombre = "Totales";
    static constexpr std::array<Campo, 6> campos = {{{"grupos", omitible},
                                                     {"base_total"},
                                                     {"cuota_iva"},
                                                     {"cuota_recargo"},
                                                     {"retencion"},
                                                     {"total_factura"}}};
    static constexpr auto miembros =
        std::make_tuple(&Totales::grupos, &Totales::base_total, &Totales::cuota_iva,
                        &Totales::cuota_recargo, &Totales::retencion, &Totales::total_factura);
};

template <> struct Esquema<Pago> {
    static constexpr std::string_view nombre = "Pago";
    static constexpr std::array<Campo, 2> campos = {{{"forma"}, {"importe"}}};
    static constexpr auto miembros = std::make_tuple(&Pago::forma, &Pago::importe);
};

template <> struct Esquema<Qr> {
    static constexpr std::string_view nombre = "Qr";
    static constexpr std::array<Campo, 1> campos = {{{"url"}}};
    static constexpr auto miembros = std::make_tuple(&Qr::url);
};

// `pagos` is a plain vector marked `opcional`; whether it may be absent is decided by the record
// reader, not by the member type.
template <> struct Esquema<Ticket> {
    static constexpr std::string_view nombre = "Ticket";
    static constexpr std::array<Campo, 12> campos = {{{"version"},
                                                      {"factura_id"},
                                                      {"tipo_factura"},
                                                      {"titulo"},
                                                      {"numero"},
                                                      {"fecha"},
                                                      {"emisor"},
                                                      {"cliente"},
                                                      {"lineas"},
                                                      {"totales"},
                                                      {"qr", opcional},
                                                      {"pagos", opcional}}};
    static constexpr auto miembros = std::make_tuple(
        &Ticket::version, &Ticket::factura_id, &Ticket::tipo_factura, &Ticket::titulo,
        &Ticket::numero, &Ticket::fecha, &Ticket::emisor, &Ticket::cliente, &Ticket::lineas,
        &Ticket::totales, &Ticket::qr, &Ticket::pagos);
};

template <> struct Esquema<PedidoLinea> {
    static constexpr std::string_view nombre = "PedidoLinea";
    static constexpr std::array<Campo, 2> campos = {{{"descripcion"}, {"cantidad"}}};
    static constexpr auto miembros =
        std::make_tuple(&PedidoLinea::descripcion, &PedidoLinea::cantidad);
};

template <> struct Esquema<Pedido> {
    static constexpr std::string_view nombre = "Pedido";
    static constexpr std::array<Campo, 3> campos = {{{"numero"}, {"estado"}, {"lineas"}}};
    static constexpr auto miembros =
        std::make_tuple(&Pedido::numero, &Pedido::estado, &Pedido::lineas);
};

template <> struct Esquema<FormaCierre> {
    static constexpr std::string_view nombre = "FormaCierre";
    static constexpr std::array<Campo, 7> campos = {{{"forma"},
                                                     {"ventas"},
                                                     {"importe"},
                                                     {"devoluciones"},
                                                     {"devuelto"},
                                                     {"entregado"},
                                                     {"cambio"}}};
    static constexpr auto miembros =
        std::make_tuple(&FormaCierre::forma, &FormaCierre::ventas, &FormaCierre::importe,
                        &FormaCierre::devoluciones, &FormaCierre::devuelto, &FormaCierre::entregado,
                        &FormaCierre::cambio);
};

template <> struct Esquema<Cierre> {
    static constexpr std::string_view nombre = "Cierre";
    static constexpr std::array<Campo, 13> campos = {{{"empresa"},
                                                      {"caja"},
                                                      {"abierta"},
                                                      {"cerrada"},
                                                      {"fondo"},
                                                      {"formas"},
                                                      {"entradas"},
                                                      {"salidas"},
                                                      {"cajon"},
                                                      {"efectivo_esperado"},
                                                      {"contado", omitible},
                                                      {"descuadre", omitible},
                                                      {"total"}}};
    static constexpr auto miembros = std::make_tuple(
        &Cierre::empresa, &Cierre::caja, &Cierre::abierta, &Cierre::cerrada, &Cierre::fondo,
        &Cierre::formas, &Cierre::entradas, &Cierre::salidas, &Cierre::cajon,
        &Cierre::efectivo_esperado, &Cierre::contado, &Cierre::descuadre, &Cierre::total);
};

// An unspecialized `Esquema` is incomplete, so strings, naturals, vectors and optionals fail this
// check. That keeps them out of the record overload.
template <class R>
concept Registro = requires {
    Esquema<R>::campos;
};

using json::Natural;

// One reader per member type, declared first so that the list, optional and record readers
// find one another.
Lectura leer_valor(const Json& v, std::string& d);
template <Natural T> Lectura leer_valor(const Json& v, T& d);
template <class T> Lectura leer_valor(const Json& v, std::vector<T>& d);
template <class T> Lectura leer_valor(const Json& v, std::optional<T>& d);
// Without these declarations, a vector of records or an optional record could not find the record
// reader defined further down.
template <Registro R> Lectura leer_valor(const Json& v, R& d);

// On failure the destination is left as it was, and the fault gets the library's text with an
// empty path.
template <class T> Lectura poner(std::expected<T, std::string> leido, T& destino) {
    if (!leido) return fallo(std::move(leido.error()));
    destino = std::move(*leido);
    return {};
}

Lectura leer_valor(const Json& v, std::string& d) {
    return poner(json::como_texto(v), d);
}

template <Natural T> Lectura leer_valor(const Json& v, T& d) {
    return poner(json::como_natural<T>(v), d);
}

// Clearing first keeps a reused destination from keeping old elements. On the first bad element
// the function returns, with "[i]" in front of the path and `d` holding only the elements read
// before it.
template <class T> Lectura leer_valor(const Json& v, std::vector<T>& d) {
    if (!v.is_array()) return fallo(json::tipo_invalido(v, "a sequence"));
    d.clear();
    d.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        T elemento{};
        // Each element starts default-built, so the reader sees a fresh value.
        if (auto r = dentro_de(leer_valor(v[i], elemento), "[" + std::to_string(i) + "]"); !r) {
            return r;
        }
        d.push_back(std::move(elemento));
    }
    return {};
}

template <class T> Lectura leer_valor(const Json& v, std::optional<T>& d) {
    // The lambda routes the inner read back to these overloads, so optional records and optional
    // strings read like the rest.
    return json::leer_opcional(v, d, [](const Json& j, T& x) { return leer_valor(j, x); });
}

// Reads field i of a record into its member, the fault's path starting at the field.
template <Registro R> Lectura leer_campo(std::size_t i, const Json& valor, R& destino) {
    // Only the counts are checked here; the field order is not.
    static_assert(std::tuple_size_v<std::remove_const_t<decltype(Esquema<R>::miembros)>> ==
                  Esquema<R>::campos.size());
    // The lambda is generic, so the member chosen by `i` brings its own type and with it its own
    // `leer_valor` overload.
    Lectura r = json::con_miembro(
        Esquema<R>::miembros, i, [&](auto miembro) { return leer_valor(valor, destino.*miembro); });
    // The field name goes in front of whatever path the member's own reader built.
    return dentro_de(std::move(r), std::string(Esquema<R>::campos[i].nombre));
}

template <Registro R> Lectura leer_valor(const Json& v, R& d) {
    // The record may arrive as an object or as an array in field order; both cases are handled by
    // the library call.
    return json::leer_registro<Fallo>(
        v, Esquema<R>::nombre, Esquema<R>::campos,
        [&](std::size_t i, const Json& valor) { return leer_campo(i, valor, d); });
}

// A tagged array's fields: its elements after the tag, read where they are.
template <Registro R> Lectura leer_valor(std::span<const Json> elementos, R& d) {
    // Used only for the array form of a tagged document, where the tag already took element 0.
    return json::leer_registro_en_lista<Fallo>(
        elementos, Esquema<R>::nombre, Esquema<R>::campos,
        [&](std::size_t i, const Json& valor) { return leer_campo(i, valor, d); });
}

template <Registro V, class Campos>
std::expected<DocumentoImpresion, Fallo> leer_variante(const Campos& campos) {
    // `Campos` is either a `Json` object or a span, so overload resolution picks the object reader
    // or the list reader.
    V variante{};
    if (auto r = leer_valor(campos, variante); !r) return std::unexpected(std::move(r.error()));
    return DocumentoImpresion(std::move(variante));
}

// `campos` holds the variant's fields: the tagged object itself (its "tipo" names no field and
// is skipped) or the array's elements after the tag.
template <class Campos>
std::expected<DocumentoImpresion, Fallo> leer_etiquetado(const Json& etiqueta,
                                                         const Campos& campos) {
    // A non-string tag is reported at path "tipo".
    if (!etiqueta.is_string())
        return std::unexpected(Fallo("tipo", json::tipo_invalido(etiqueta, "variant identifier")));
    const auto& tipo = etiqueta.get_ref<const std::string&>();
    // Tags are compared exactly: "Ticket" is an unknown variant.
    if (tipo == "ticket") return leer_variante<Ticket>(campos);
    if (tipo == "pedido") return leer_variante<Pedido>(campos);
    if (tipo == "cierre") return leer_variante<Cierre>(campos);
    return std::unexpected(Fallo("tipo", "unknown variant `" + tipo +
                                             "`, expected one of `ticket`, `pedido`, `cierre`"));
}

std::expected<DocumentoImpresion, Fallo> leer_documento(const Json& v) {
    if (v.is_object()) {
        // The whole object, "tipo" included, is passed on as the fields.
        const auto it = v.find("tipo");
        if (it == v.end()) return fallo(json::campo_ausente("tipo"));
        return leer_etiquetado(*it, v);
    }
    if (v.is_array()) {
        // An empty array is reported like an object without "tipo".
        if (v.empty()) return fallo(json::campo_ausente("tipo"));
        // The span views the array's own elements, so taking `subspan(1)` copies nothing.
        const std::span<const Json> elementos = v.get_ref<const Json::array_t&>();
        return leer_etiquetado(elementos.front(), elementos.subspan(1));
    }
    return fallo(json::tipo_invalido(v, "internally tagged enum DocumentoImpresion"));
}

constexpr std::string_view argumento_invalido =
    "invalid args `documento` for command `imprimir_documento`: ";

} // namespace

// The public boundary, where the fault's path and description are flattened to one text.
std::expected<DocumentoImpresion, std::string> leer_documento_impresion(const Json& valor) {
    auto documento = leer_documento(valor);
    if (!documento) return std::unexpected(mensaje(documento.error()));
    return std::move(*documento);
}

std::expected<DocumentoImpresion, std::string> leer_argumento_documento(const Json& argumentos) {
    // `operator[]` on the const value is used only after `contains` has confirmed the key.
    if (!argumentos.is_object() || !argumentos.contains("documento")) {
        return std::unexpected(std::string(argumento_invalido) +
                               "command imprimir_documento missing required key documento");
    }
    auto documento = leer_documento_impresion(argumentos["documento"]);
    // The refusal reads, for example, "invalid args `documento` for command `imprimir_documento`:
    // lineas[2].importe: ...".
    if (!documento) return std::unexpected(std::string(argumento_invalido) + documento.error());
    return documento;
}

std::expected<DocumentoImpresion, std::string>
leer_argumento_documento_de_texto(std::string_view texto) {
    // Parse errors, including a repeated key, get the same prefix as field faults.
    const auto argumentos = json::leer(texto, json::Repetidas::rechazar);
    if (!argumentos) return std::unexpected(std::string(argumento_invalido) + argumentos.error());
    return leer_argumento_documento(*argumentos);
}

} // namespace quenlora
