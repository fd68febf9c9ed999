#include "base/json.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quenlora::json {
namespace {

// Builds the value itself so that it sees every key as it is read: the library's own parser
// silently keeps the last of two equal keys. An object keeps its members in a vector, in the
// order read, which finds a key only by going through them all; each open object is given an
// index of its keys while it is read, so that reading costs the same for every member however
// many came before it.
class Constructor : public nlohmann::json_sax<Json> {
  public:
    explicit Constructor(Repetidas repetidas) : repetidas_(repetidas) {}

    bool null() override { return poner(Json(nullptr)); }
    bool boolean(bool v) override { return poner(Json(v)); }
    bool number_integer(number_integer_t v) override { return poner(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return poner(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return poner(Json(v)); }
    bool string(string_t& v) override { return poner(Json(std::move(v))); }
    bool binary(binary_t&) override { return fallar("binary values are not JSON"); }

    bool start_object(std::size_t) override { return abrir(Json::object()); }
    bool end_object() override { return cerrar(); }
    bool start_array(std::size_t) override { return abrir(Json::array()); }
    bool end_array() override { return cerrar(); }

    bool key(string_t& k) override {
        Abierto& abierto = pila_.back();
        const std::size_t posicion = miembros(*abierto.valor).size();
        auto [anterior, nueva] = abierto.posiciones.try_emplace(k, posicion);
        if (!nueva) {
            if (repetidas_ == Repetidas::rechazar) return fallar("duplicate field `" + k + "`");
            if (!repetida) {
                ClaveRepetida r{{}, k};
                for (const auto& paso : pila_)
                    if (paso.clave) r.ruta.push_back(*paso.clave);
                repetida = std::move(r);
            }
            // The last occurrence wins and takes its place in the order.
            abierto.quitados.push_back(anterior->second);
            anterior->second = posicion;
        }
        clave_ = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        return fallar(e.what());
    }

    Json resultado;
    std::string error;
    std::optional<ClaveRepetida> repetida;

  private:
    using Miembros = Json::object_t::Container;

    struct Abierto {
        Json* valor;
        // The key this container sits under: none for the top value and for array elements.
        std::optional<std::string> clave;
        std::unordered_map<std::string, std::size_t> posiciones; // of an object's keys
        std::vector<std::size_t> quitados;                       // earlier occurrences
    };

    static Miembros& miembros(Json& objeto) { return objeto.get_ref<Json::object_t&>(); }

    Json* poner(Json v) {
        if (pila_.empty()) {
            resultado = std::move(v);
            return &resultado;
        }
        Json& padre = *pila_.back().valor;
        if (padre.is_array()) {
            padre.push_back(std::move(v));
            return &padre.back();
        }
        // The key was checked as it came: appended without the map's own search.
        auto& lista = miembros(padre);
        lista.emplace_back(std::move(clave_), std::move(v));
        return &lista.back().second;
    }
    bool abrir(Json v) {
        if (pila_.size() == profundidad_maxima)
            return fallar("nesting deeper than " + std::to_string(profundidad_maxima) + " levels");
        std::optional<std::string> clave;
        if (!pila_.empty() && pila_.back().valor->is_object()) clave = clave_;
        Json* puesto = poner(std::move(v));
        pila_.push_back({puesto, std::move(clave), {}, {}});
        return true;
    }
    bool cerrar() {
        Abierto& abierto = pila_.back();
        if (!abierto.quitados.empty()) {
            // One pass drops the earlier occurrences of repeated keys.
            std::sort(abierto.quitados.begin(), abierto.quitados.end());
            Miembros& viejos = miembros(*abierto.valor);
            Json::object_t nuevos;
            nuevos.reserve(viejos.size() - abierto.quitados.size());
            auto quitado = abierto.quitados.begin();
            for (std::size_t i = 0; i < viejos.size(); ++i) {
                if (quitado != abierto.quitados.end() && *quitado == i) {
                    ++quitado;
                    continue;
                }
                static_cast<Miembros&>(nuevos).emplace_back(viejos[i].first,
                                                            std::move(viejos[i].second));
            }
            abierto.valor->get_ref<Json::object_t&>() = std::move(nuevos);
        }
        pila_.pop_back();
        return true;
    }
    bool fallar(std::string texto) {
        if (error.empty()) error = std::move(texto);
        return false;
    }

    Repetidas repetidas_;
    std::vector<Abierto> pila_;
    std::string clave_;
};

// "line L, column C" of a byte, both counted from 1 as the library's own errors count them.
std::string posicion(std::string_view texto, std::size_t byte) {
    const std::string_view antes = texto.substr(0, byte);
    const auto linea = 1 + std::count(antes.begin(), antes.end(), '\n');
    const auto salto = antes.rfind('\n');
    const auto columna = 1 + byte - (salto == std::string_view::npos ? 0 : salto + 1);
    return "line " + std::to_string(linea) + ", column " + std::to_string(columna);
}

} // namespace

namespace {

std::expected<void, std::string> leer_con(std::string_view texto, Constructor& c) {
    // The library skips a leading byte-order mark by itself; our files must not carry one.
    if (texto.starts_with("\xEF\xBB\xBF"))
        return std::unexpected("byte-order mark before the value");
    bool bien = false;
    try {
        bien = Json::sax_parse(texto, &c, nlohmann::detail::input_format_t::json, true, false);
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    if (!bien) return std::unexpected(c.error.empty() ? std::string("invalid JSON") : c.error);
    // The library's lexer takes a NUL byte for the end of the input, so a text it accepted may
    // go on past one. Inside a string a raw NUL is refused and before the value it ends the
    // input too early, so in an accepted text the first NUL is where reading stopped.
    if (auto nulo = texto.find('\0'); nulo != std::string_view::npos)
        return std::unexpected("parse error at " + posicion(texto, nulo) +
                               ": NUL byte; expected end of input");
    return {};
}

} // namespace

std::expected<Json, std::string> leer(std::string_view texto, Repetidas repetidas) {
    Constructor c(repetidas);
    if (auto r = leer_con(texto, c); !r) return std::unexpected(std::move(r.error()));
    return std::move(c.resultado);
}

std::expected<LeidoConRepetidas, std::string> leer_senalando_repetidas(std::string_view texto) {
    Constructor c(Repetidas::ultima_vale);
    if (auto r = leer_con(texto, c); !r) return std::unexpected(std::move(r.error()));
    return LeidoConRepetidas{std::move(c.resultado), std::move(c.repetida)};
}

std::string compacto(const Json& valor) {
    return valor.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string con_sangria(const Json& valor) {
    return valor.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string_view describir_tipo(const Json& valor) {
    switch (valor.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a floating point number";
    case Json::value_t::object:
        return "a map";
    case Json::value_t::array:
        return "a sequence";
    default:
        return "a value";
    }
}

} // namespace quenlora::json
