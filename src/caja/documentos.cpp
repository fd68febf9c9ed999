#include "caja/documentos.hpp"

#include <algorithm>
#include <array>
#include <concepts>
#include <limits>

namespace quenlora {
namespace {

// A reading fault: what went wrong, and the path to the field where it happened.
struct Fallo {
    std::string ruta;
    std::string descripcion;
};
using Lectura = std::expected<void, Fallo>;

std::unexpected<Fallo> fallo(std::string descripcion) {
    return std::unexpected(Fallo{{}, std::move(descripcion)});
}

std::unexpected<Fallo> tipo_invalido(const Json& v, std::string_view esperado) {
    return fallo("invalid type: " + std::string(json::describir_tipo(v)) + ", expected " +
                 std::string(esperado));
}

// Puts one step of the path in front of the fault's path: a field name or "[index]".
Lectura dentro_de(Lectura r, const std::string& paso) {
    if (!r) {
        auto& ruta = r.error().ruta;
        const bool pegado = ruta.empty() || ruta.front() == '[';
        ruta = paso + (pegado ? "" : ".") + ruta;
    }
    return r;
}

std::string mensaje(const Fallo& f) {
    return f.ruta.empty() ? f.descripcion : f.ruta + ": " + f.descripcion;
}

// How a field may be left out. Arrays may drop only trailing `opcional` fields; the
// `omitible_en_objeto` ones must still be there in the array form.
enum class Presencia { requerido, opcional, omitible_en_objeto };

struct Campo {
    std::string_view nombre;
    Presencia presencia = Presencia::requerido;
};

// The records' readers are declared first so that the list and optional readers below find them.
Lectura leer_valor(const Json& v, Parte& d);
Lectura leer_valor(const Json& v, Linea& d);
Lectura leer_valor(const Json& v, Grupo& d);
Lectura leer_valor(const Json& v, Totales& d);
Lectura leer_valor(const Json& v, Pago& d);
Lectura leer_valor(const Json& v, Qr& d);
Lectura leer_valor(const Json& v, Ticket& d);
Lectura leer_valor(const Json& v, PedidoLinea& d);
Lectura leer_valor(const Json& v, Pedido& d);
Lectura leer_valor(const Json& v, FormaCierre& d);
Lectura leer_valor(const Json& v, Cierre& d);

Lectura leer_valor(const Json& v, std::string& d) {
    if (!v.is_string()) return tipo_invalido(v, "a string");
    d = v.get<std::string>();
    return {};
}

template <class T>
concept Entero = std::unsigned_integral<T> && !std::same_as<T, bool>;

template <Entero T> std::string nombre_entero() {
    return "u" + std::to_string(std::numeric_limits<T>::digits);
}

template <Entero T> Lectura leer_valor(const Json& v, T& d) {
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        if (n > std::numeric_limits<T>::max()) {
            return fallo("invalid value: integer `" + std::to_string(n) + "`, expected " +
                         nombre_entero<T>());
        }
        d = static_cast<T>(n);
        return {};
    }
    if (v.is_number_integer()) {
        return fallo("invalid value: integer `" + std::to_string(v.get<std::int64_t>()) +
                     "`, expected " + nombre_entero<T>());
    }
    return tipo_invalido(v, nombre_entero<T>());
}

template <class T> Lectura leer_valor(const Json& v, std::vector<T>& d) {
    if (!v.is_array()) return tipo_invalido(v, "a sequence");
    d.clear();
    d.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        T elemento{};
        if (auto r = dentro_de(leer_valor(v[i], elemento), "[" + std::to_string(i) + "]"); !r) {
            return r;
        }
        d.push_back(std::move(elemento));
    }
    return {};
}

template <class T> Lectura leer_valor(const Json& v, std::optional<T>& d) {
    if (v.is_null()) {
        d.reset();
        return {};
    }
    T valor{};
    if (auto r = leer_valor(v, valor); !r) return r;
    d = std::move(valor);
    return {};
}

std::string esperado_en_lista(std::string_view registro, std::size_t campos) {
    return "struct " + std::string(registro) + " with " + std::to_string(campos) +
           (campos == 1 ? " element" : " elements");
}

// One reader for both forms of a record. `campos` and `miembros` go in the same order: the
// order of the record's fields, which is also the order of the array form.
template <class R, class... T>
Lectura leer_registro(const Json& v, std::string_view registro,
                      const std::array<Campo, sizeof...(T)>& campos, R& destino,
                      T R::*... miembros) {
    constexpr std::size_t n_campos = sizeof...(T);
    auto leer_campo = [&](std::size_t i, const Json& valor) -> Lectura {
        Lectura r;
        std::size_t k = 0;
        ((k++ == i ? (r = leer_valor(valor, destino.*miembros), true) : false) || ...);
        return dentro_de(std::move(r), std::string(campos[i].nombre));
    };

    if (v.is_object()) {
        std::array<bool, n_campos> visto{};
        for (const auto& [clave, valor] : v.items()) {
            const auto it = std::find_if(campos.begin(), campos.end(),
                                         [&](const Campo& c) { return c.nombre == clave; });
            if (it == campos.end()) continue; // unknown keys are skipped whatever they hold
            const auto i = static_cast<std::size_t>(it - campos.begin());
            visto[i] = true;
            if (auto r = leer_campo(i, valor); !r) return r;
        }
        for (std::size_t i = 0; i < n_campos; ++i) {
            if (!visto[i] && campos[i].presencia == Presencia::requerido) {
                return fallo("missing field `" + std::string(campos[i].nombre) + "`");
            }
        }
        return {};
    }
    if (v.is_array()) {
        const std::size_t n = v.size();
        for (std::size_t i = 0; i < std::min(n, n_campos); ++i) {
            if (auto r = leer_campo(i, v[i]); !r) return r;
        }
        bool largo_valido = n <= n_campos;
        for (std::size_t i = n; i < n_campos; ++i) {
            if (campos[i].presencia != Presencia::opcional) largo_valido = false;
        }
        if (!largo_valido) {
            return fallo("invalid length " + std::to_string(n) + ", expected " +
                         esperado_en_lista(registro, n_campos));
        }
        return {};
    }
    return tipo_invalido(v, "struct " + std::string(registro));
}

constexpr auto opcional = Presencia::opcional;
constexpr auto omitible = Presencia::omitible_en_objeto;

Lectura leer_valor(const Json& v, Parte& d) {
    return leer_registro(v, "Parte", {{{"nombre"}, {"nif", opcional}}}, d, &Parte::nombre,
                         &Parte::nif);
}

Lectura leer_valor(const Json& v, Linea& d) {
    return leer_registro(v, "Linea", {{{"descripcion"}, {"cantidad"}, {"importe"}}}, d,
                         &Linea::descripcion, &Linea::cantidad, &Linea::importe);
}

Lectura leer_valor(const Json& v, Grupo& d) {
    return leer_registro(v, "Grupo", {{{"iva_pct"}, {"base"}, {"cuota"}}}, d, &Grupo::iva_pct,
                         &Grupo::base, &Grupo::cuota);
}

Lectura leer_valor(const Json& v, Totales& d) {
    return leer_registro(v, "Totales",
                         {{{"grupos", omitible},
                           {"base_total"},
                           {"cuota_iva"},
                           {"cuota_recargo"},
                           {"retencion"},
                           {"total_factura"}}},
                         d, &Totales::grupos, &Totales::base_total, &Totales::cuota_iva,
                         &Totales::cuota_recargo, &Totales::retencion, &Totales::total_factura);
}

Lectura leer_valor(const Json& v, Pago& d) {
    return leer_registro(v, "Pago", {{{"forma"}, {"importe"}}}, d, &Pago::forma, &Pago::importe);
}

Lectura leer_valor(const Json& v, Qr& d) {
    return leer_registro(v, "Qr", {{{"url"}}}, d, &Qr::url);
}

Lectura leer_valor(const Json& v, Ticket& d) {
    return leer_registro(v, "Ticket",
                         {{{"version"},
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
                           {"pagos", opcional}}},
                         d, &Ticket::version, &Ticket::factura_id, &Ticket::tipo_factura,
                         &Ticket::titulo, &Ticket::numero, &Ticket::fecha, &Ticket::emisor,
                         &Ticket::cliente, &Ticket::lineas, &Ticket::totales, &Ticket::qr,
                         &Ticket::pagos);
}

Lectura leer_valor(const Json& v, PedidoLinea& d) {
    return leer_registro(v, "PedidoLinea", {{{"descripcion"}, {"cantidad"}}}, d,
                         &PedidoLinea::descripcion, &PedidoLinea::cantidad);
}

Lectura leer_valor(const Json& v, Pedido& d) {
    return leer_registro(v, "Pedido", {{{"numero"}, {"estado"}, {"lineas"}}}, d, &Pedido::numero,
                         &Pedido::estado, &Pedido::lineas);
}

Lectura leer_valor(const Json& v, FormaCierre& d) {
    return leer_registro(v, "FormaCierre",
                         {{{"forma"},
                           {"ventas"},
                           {"importe"},
                           {"devoluciones"},
                           {"devuelto"},
                           {"entregado"},
                           {"cambio"}}},
                         d, &FormaCierre::forma, &FormaCierre::ventas, &FormaCierre::importe,
                         &FormaCierre::devoluciones, &FormaCierre::devuelto,
                         &FormaCierre::entregado, &FormaCierre::cambio);
}

Lectura leer_valor(const Json& v, Cierre& d) {
    return leer_registro(v, "Cierre",
                         {{{"empresa"},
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
                           {"total"}}},
                         d, &Cierre::empresa, &Cierre::caja, &Cierre::abierta, &Cierre::cerrada,
                         &Cierre::fondo, &Cierre::formas, &Cierre::entradas, &Cierre::salidas,
                         &Cierre::cajon, &Cierre::efectivo_esperado, &Cierre::contado,
                         &Cierre::descuadre, &Cierre::total);
}

template <class V> std::expected<DocumentoImpresion, Fallo> leer_variante(const Json& campos) {
    V variante{};
    if (auto r = leer_valor(campos, variante); !r) return std::unexpected(std::move(r.error()));
    return DocumentoImpresion(std::move(variante));
}

// `campos` holds the variant's fields: the tagged object itself (its "tipo" names no field and
// is skipped) or the array's elements after the tag.
std::expected<DocumentoImpresion, Fallo> leer_etiquetado(const Json& etiqueta, const Json& campos) {
    if (!etiqueta.is_string()) {
        return std::unexpected(
            Fallo{"tipo", "invalid type: " + std::string(json::describir_tipo(etiqueta)) +
                              ", expected variant identifier"});
    }
    const auto& tipo = etiqueta.get_ref<const std::string&>();
    if (tipo == "ticket") return leer_variante<Ticket>(campos);
    if (tipo == "pedido") return leer_variante<Pedido>(campos);
    if (tipo == "cierre") return leer_variante<Cierre>(campos);
    return std::unexpected(Fallo{"tipo", "unknown variant `" + tipo +
                                             "`, expected one of `ticket`, `pedido`, `cierre`"});
}

std::expected<DocumentoImpresion, Fallo> leer_documento(const Json& v) {
    if (v.is_object()) {
        const auto it = v.find("tipo");
        if (it == v.end()) return fallo("missing field `tipo`");
        return leer_etiquetado(*it, v);
    }
    if (v.is_array()) {
        if (v.empty()) return fallo("missing field `tipo`");
        return leer_etiquetado(v.front(), Json(v.begin() + 1, v.end()));
    }
    return tipo_invalido(v, "internally tagged enum DocumentoImpresion");
}

constexpr std::string_view argumento_invalido =
    "invalid args `documento` for command `imprimir_documento`: ";

} // namespace

std::expected<DocumentoImpresion, std::string> leer_documento_impresion(const Json& valor) {
    auto documento = leer_documento(valor);
    if (!documento) return std::unexpected(mensaje(documento.error()));
    return std::move(*documento);
}

std::expected<DocumentoImpresion, std::string> leer_argumento_documento(const Json& argumentos) {
    if (!argumentos.is_object() || !argumentos.contains("documento")) {
        return std::unexpected(std::string(argumento_invalido) +
                               "command imprimir_documento missing required key documento");
    }
    auto documento = leer_documento_impresion(argumentos["documento"]);
    if (!documento) return std::unexpected(std::string(argumento_invalido) + documento.error());
    return documento;
}

std::expected<DocumentoImpresion, std::string>
leer_argumento_documento_de_texto(std::string_view texto) {
    const auto argumentos = json::leer(texto, json::Repetidas::rechazar);
    if (!argumentos) return std::unexpected(std::string(argumento_invalido) + argumentos.error());
    return leer_argumento_documento(*argumentos);
}

} // namespace quenlora
