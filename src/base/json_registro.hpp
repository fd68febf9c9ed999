#pragma once
// Reading records and their fields from JSON values, the one way every record of the program
// is read: an object whose keys name the fields (other keys are skipped, whatever they hold),
// or an array giving the fields in their order. The texts of a fault are the same for every
// record, argument and field.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/json.hpp"

namespace quenlora::json {

// Where a field may be left out of a record.
enum class Presencia {
    requerido,          // in neither form
    opcional,           // anywhere in the object; in the array only by dropping it from the end
    omitible_en_objeto, // anywhere in the object; the array must still hold it
};

struct Campo {
    std::string_view nombre;
    Presencia presencia = Presencia::requerido;
};

// The texts of the faults, for the readers below and for readers of values they do not cover.
// "invalid type: a string, expected u8"
std::string tipo_invalido(const Json& valor, std::string_view esperado);
// "invalid value: integer `-1`, expected u64"
std::string entero_invalido(std::string_view entero, std::string_view esperado);
// "missing field `id`"
std::string campo_ausente(std::string_view nombre);
// "invalid length 2, expected struct Pedido with 3 elements"
std::string largo_invalido(std::size_t largo, std::string_view registro, std::size_t campos);

// Readers of one value; the error is one of the texts above.
std::expected<std::string, std::string> como_texto(const Json& valor);
std::expected<bool, std::string> como_bandera(const Json& valor);
std::expected<double, std::string> como_numero(const Json& valor);

template <class T>
concept Natural = std::unsigned_integral<T> && !std::same_as<T, bool>;

// A whole number that fits `T` ("u8", "u32", "u64" in the texts). A value built in the program
// may hold a non-negative number as signed; the reader takes it as the parser would give it.
template <Natural T> std::expected<T, std::string> como_natural(const Json& valor) {
    const std::string nombre = "u" + std::to_string(std::numeric_limits<T>::digits);
    const bool natural =
        valor.is_number_unsigned() || (valor.is_number_integer() && valor.get<std::int64_t>() >= 0);
    if (natural) {
        const auto n = valor.get<std::uint64_t>();
        if (n > std::numeric_limits<T>::max())
            return std::unexpected(entero_invalido(std::to_string(n), nombre));
        return static_cast<T>(n);
    }
    if (valor.is_number_integer())
        return std::unexpected(entero_invalido(std::to_string(valor.get<std::int64_t>()), nombre));
    return std::unexpected(tipo_invalido(valor, nombre));
}

// Null reads as none, anything else as `como` reads it.
template <class F>
auto como_opcional(const Json& valor, F como)
    -> std::expected<std::optional<typename decltype(como(valor))::value_type>, std::string> {
    using T = typename decltype(como(valor))::value_type;
    if (valor.is_null()) return std::optional<T>();
    auto leido = como(valor);
    if (!leido) return std::unexpected(std::move(leido.error()));
    return std::optional<T>(std::move(*leido));
}

// An array whose elements `como` reads, in order; the first element's fault is the list's.
template <class F>
auto como_lista(const Json& valor, F como)
    -> std::expected<std::vector<typename decltype(como(valor))::value_type>, std::string> {
    using T = typename decltype(como(valor))::value_type;
    if (!valor.is_array()) return std::unexpected(tipo_invalido(valor, "a sequence"));
    std::vector<T> lista;
    for (const auto& e : valor) {
        auto elemento = como(e);
        if (!elemento) return std::unexpected(std::move(elemento.error()));
        lista.push_back(std::move(*elemento));
    }
    return lista;
}

// Stores what one of the readers above read, or passes its fault on: the step a record's
// field reader takes for each field.
template <class T>
std::expected<void, std::string> guardar_en(std::expected<T, std::string> leido, T& destino) {
    if (!leido) return std::unexpected(std::move(leido.error()));
    destino = std::move(*leido);
    return {};
}

// A field's fault named with its field: "invalid type: null, expected f64 in field `y`".
inline std::expected<void, std::string> en_campo(std::expected<void, std::string> r,
                                                 std::string_view campo) {
    if (!r) return std::unexpected(r.error() + " in field `" + std::string(campo) + "`");
    return r;
}

// Reads the fields of a record called `registro` ("Tokens"; the texts say "struct Tokens").
// `leer_campo(i, valor)` reads field i and answers std::expected<void, E>; the reader's own
// faults are E made from their text. A field's fault comes as `leer_campo` gave it, so each
// record decides how to name the field. In an object the fields are read in the object's key
// order, then the missing ones are looked for; in an array the elements are read in order,
// then its length is checked.
template <class E = std::string, std::size_t N, class F>
std::expected<void, E> leer_registro_en_lista(std::span<const Json> elementos,
                                              std::string_view registro,
                                              const std::array<Campo, N>& campos, F&& leer_campo) {
    const std::size_t n = elementos.size();
    for (std::size_t i = 0; i < std::min(n, N); ++i)
        if (auto r = leer_campo(i, elementos[i]); !r) return r;
    const bool completa =
        n <= N && std::all_of(campos.begin() + std::min(n, N), campos.end(),
                              [](const Campo& c) { return c.presencia == Presencia::opcional; });
    if (!completa) return std::unexpected(E(largo_invalido(n, registro, N)));
    return {};
}

template <class E = std::string, std::size_t N, class F>
std::expected<void, E> leer_registro(const Json& valor, std::string_view registro,
                                     const std::array<Campo, N>& campos, F&& leer_campo) {
    if (valor.is_object()) {
        std::array<bool, N> visto{};
        for (auto it = valor.begin(); it != valor.end(); ++it) {
            const auto campo = std::find_if(campos.begin(), campos.end(),
                                            [&](const Campo& c) { return c.nombre == it.key(); });
            if (campo == campos.end()) continue;
            const auto i = static_cast<std::size_t>(campo - campos.begin());
            visto[i] = true;
            if (auto r = leer_campo(i, *it); !r) return r;
        }
        for (std::size_t i = 0; i < N; ++i)
            if (!visto[i] && campos[i].presencia == Presencia::requerido)
                return std::unexpected(E(campo_ausente(campos[i].nombre)));
        return {};
    }
    if (valor.is_array())
        return leer_registro_en_lista<E>(valor.get_ref<const Json::array_t&>(), registro, campos,
                                         std::forward<F>(leer_campo));
    return std::unexpected(E(tipo_invalido(valor, "struct " + std::string(registro))));
}

// Records read by schema: a record's fields in the order of its array form and, in the same
// order, the members they fill. A member's value is read after its type by `leer_valor` (text,
// flag, number, whole number, optional, list), or by the reader a field names with
// `con_lector`.

using Hecho = std::expected<void, std::string>;

inline Hecho leer_valor(const Json& v, std::string& d) {
    return guardar_en(como_texto(v), d);
}
inline Hecho leer_valor(const Json& v, bool& d) {
    return guardar_en(como_bandera(v), d);
}
inline Hecho leer_valor(const Json& v, double& d) {
    return guardar_en(como_numero(v), d);
}
template <Natural T> Hecho leer_valor(const Json& v, T& d) {
    return guardar_en(como_natural<T>(v), d);
}
// Null reads as none, anything else as `leer(v, valor)` reads it, whatever its fault type.
template <class T, class F>
auto leer_opcional(const Json& v, std::optional<T>& d, F&& leer)
    -> decltype(leer(v, std::declval<T&>())) {
    if (v.is_null()) {
        d.reset();
        return {};
    }
    T valor{};
    if (auto r = leer(v, valor); !r) return r;
    d = std::move(valor);
    return {};
}
template <class T> Hecho leer_valor(const Json& v, std::optional<T>& d) {
    return leer_opcional(v, d, [](const Json& j, T& x) { return leer_valor(j, x); });
}
template <class T> Hecho leer_valor(const Json& v, std::vector<T>& d) {
    return guardar_en(como_lista(v,
                                 [](const Json& e) -> std::expected<T, std::string> {
                                     T x{};
                                     if (auto r = leer_valor(e, x); !r)
                                         return std::unexpected(std::move(r.error()));
                                     return x;
                                 }),
                      d);
}

// A field read by a reader of its own: `leer(valor)` answers std::expected<T, std::string>.
template <class R, class T, class F> struct ConLector {
    T R::*miembro;
    F leer;
};
template <class R, class T, class F> constexpr ConLector<R, T, F> con_lector(T R::*m, F leer) {
    return {m, leer};
}

template <class R, class T> Hecho leer_miembro(const Json& v, R& destino, T R::*miembro) {
    return leer_valor(v, destino.*miembro);
}
template <class R, class T, class F>
Hecho leer_miembro(const Json& v, R& destino, const ConLector<R, T, F>& campo) {
    return guardar_en(campo.leer(v), destino.*campo.miembro);
}

// Calls `f(miembro)` with the entry of field i of `miembros` and answers what it answers.
template <class Tupla, class F> auto con_miembro(const Tupla& miembros, std::size_t i, F&& f) {
    decltype(f(std::get<0>(miembros))) r{};
    std::apply(
        [&](const auto&... m) {
            std::size_t k = 0;
            ((k++ == i ? (r = f(m), true) : false) || ...);
        },
        miembros);
    return r;
}

// Whether a field's fault names its field ("… in field `y`") or comes as the value's reader
// gave it.
enum class NombrarCampo : std::uint8_t { si, no };

// Reads a record called `registro` by its schema, the way `leer_registro` reads it.
template <class R, std::size_t N, class Tupla>
std::expected<R, std::string>
leer_segun_esquema(const Json& valor, std::string_view registro, const std::array<Campo, N>& campos,
                   const Tupla& miembros, NombrarCampo nombrar = NombrarCampo::si) {
    static_assert(std::tuple_size_v<Tupla> == N, "one member for each field");
    R destino{};
    auto r = leer_registro(valor, registro, campos, [&](std::size_t i, const Json& v) {
        auto leido =
            con_miembro(miembros, i, [&](const auto& m) { return leer_miembro(v, destino, m); });
        return nombrar == NombrarCampo::si ? en_campo(std::move(leido), campos[i].nombre) : leido;
    });
    if (!r) return std::unexpected(std::move(r.error()));
    return destino;
}

} // namespace quenlora::json
