#pragma once
// Reading a command's arguments from the call, one reader per argument type, with the texts
// with which the shell rejects a call whose arguments cannot be read.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "plataforma/aplicacion.hpp"
#include "plataforma/llamada.hpp"

namespace quenlora::argumentos {

// A value, or the shell's rejection text.
template <class T> using Lectura = std::expected<T, std::string>;

// The shell's own rejection texts.
std::string orden_desconocida(std::string_view comando);
std::string falta_clave(std::string_view comando, std::string_view clave);
std::string no_valido(std::string_view comando, std::string_view clave, std::string_view motivo);
std::string estado_no_gestionado(std::string_view comando, std::string_view campo);

// How an argument appears in the command table.
struct Descripcion {
    std::string clave;
    std::string tipo;
    bool operator==(const Descripcion&) const = default;
};

// The value under `clave`: null pointer when the key is absent (or the arguments are not an
// object). An argument whose value held a key given twice is refused here.
Lectura<const Json*> valor(const Llamada& llamada, std::string_view clave);

// Readers of one JSON value; the error is the JSON reader's message.
std::expected<std::string, std::string> como_texto(const Json& v);
std::expected<bool, std::string> como_bandera(const Json& v);
std::expected<double, std::string> como_numero(const Json& v);
std::expected<std::uint64_t, std::string> como_entero(const Json& v);
std::expected<std::uint8_t, std::string> como_entero_pequeno(const Json& v);

// A required argument read with `como`.
template <class T, class F>
Lectura<T> requerido(const Llamada& ll, std::string_view comando, std::string_view clave, F como) {
    auto v = valor(ll, clave);
    if (!v) return std::unexpected(v.error());
    if (*v == nullptr) return std::unexpected(falta_clave(comando, clave));
    auto r = como(**v);
    if (!r) return std::unexpected(no_valido(comando, clave, r.error()));
    return std::move(*r);
}

// An optional argument: absent or null is none.
template <class T, class F>
Lectura<std::optional<T>> opcional(const Llamada& ll, std::string_view comando,
                                   std::string_view clave, F como) {
    auto v = valor(ll, clave);
    if (!v) return std::unexpected(v.error());
    if (*v == nullptr || (*v)->is_null()) return std::optional<T>{};
    auto r = como(**v);
    if (!r) return std::unexpected(no_valido(comando, clave, r.error()));
    return std::optional<T>(std::move(*r));
}

// The argument kinds of the command table. Each reads its value from a call; those with a
// wire key describe themselves for the table.

struct Texto {
    std::string_view clave;
    Lectura<std::string> leer(const Llamada& ll, std::string_view comando) const {
        return requerido<std::string>(ll, comando, clave, como_texto);
    }
    Descripcion describir() const { return {std::string(clave), "text"}; }
};

struct Bandera {
    std::string_view clave;
    Lectura<bool> leer(const Llamada& ll, std::string_view comando) const {
        return requerido<bool>(ll, comando, clave, como_bandera);
    }
    Descripcion describir() const { return {std::string(clave), "flag"}; }
};

struct Numero {
    std::string_view clave;
    Lectura<double> leer(const Llamada& ll, std::string_view comando) const {
        return requerido<double>(ll, comando, clave, como_numero);
    }
    Descripcion describir() const { return {std::string(clave), "number"}; }
};

struct Entero {
    std::string_view clave;
    Lectura<std::uint64_t> leer(const Llamada& ll, std::string_view comando) const {
        return requerido<std::uint64_t>(ll, comando, clave, como_entero);
    }
    Descripcion describir() const { return {std::string(clave), "whole number"}; }
};

struct EnteroPequeno {
    std::string_view clave;
    Lectura<std::uint8_t> leer(const Llamada& ll, std::string_view comando) const {
        return requerido<std::uint8_t>(ll, comando, clave, como_entero_pequeno);
    }
    Descripcion describir() const { return {std::string(clave), "small whole number"}; }
};

struct TextoOpcional {
    std::string_view clave;
    Lectura<std::optional<std::string>> leer(const Llamada& ll, std::string_view comando) const {
        return opcional<std::string>(ll, comando, clave, como_texto);
    }
    Descripcion describir() const { return {std::string(clave), "optional text"}; }
};

struct BanderaOpcional {
    std::string_view clave;
    Lectura<std::optional<bool>> leer(const Llamada& ll, std::string_view comando) const {
        return opcional<bool>(ll, comando, clave, como_bandera);
    }
    Descripcion describir() const { return {std::string(clave), "optional flag"}; }
};

struct EnteroOpcional {
    std::string_view clave;
    Lectura<std::optional<std::uint64_t>> leer(const Llamada& ll, std::string_view comando) const {
        return opcional<std::uint64_t>(ll, comando, clave, como_entero);
    }
    Descripcion describir() const { return {std::string(clave), "optional whole number"}; }
};

// A record read by its owner's reader (an object, or the array form that reader accepts).
template <class T> struct Registro {
    std::string_view clave;
    std::string_view nombre;
    std::expected<T, std::string> (*lector)(const Json&);
    Lectura<T> leer(const Llamada& ll, std::string_view comando) const {
        return requerido<T>(ll, comando, clave, lector);
    }
    Descripcion describir() const { return {std::string(clave), "record " + std::string(nombre)}; }
};

// A record whose reader comes with the subsystem that owns it: until then any object or
// array passes and the body gets the call's own JSON value, not a copy of it: valid while the
// body runs, to be copied by a body that keeps it.
std::expected<std::reference_wrapper<const Json>, std::string> como_objeto_o_lista(const Json& v);
struct RegistroSinLector {
    std::string_view clave;
    std::string_view nombre;
    Lectura<std::reference_wrapper<const Json>> leer(const Llamada& ll,
                                                     std::string_view comando) const {
        return requerido<std::reference_wrapper<const Json>>(ll, comando, clave,
                                                             como_objeto_o_lista);
    }
    Descripcion describir() const { return {std::string(clave), "record " + std::string(nombre)}; }
};

// A managed state object that the body needs; no wire key.
template <class T> struct Gestionado {
    std::string_view campo;
    Lectura<std::shared_ptr<T>> leer(const Llamada& ll, std::string_view comando) const {
        std::shared_ptr<T> estado = ll.aplicacion ? ll.aplicacion->estado<T>() : nullptr;
        if (!estado) return std::unexpected(estado_no_gestionado(comando, campo));
        return estado;
    }
};

// The window of the calling web view; no wire key. The shell's error rejects the call.
struct VentanaDeLaVista {
    Lectura<std::shared_ptr<Ventana>> leer(const Llamada& ll, std::string_view comando) const;
};

// The calling web view; no wire key.
struct VistaDeLaLlamada {
    Lectura<std::shared_ptr<VistaWeb>> leer(const Llamada& ll, std::string_view comando) const;
};

} // namespace quenlora::argumentos
