#pragma once
// ErrorApp: the error record of the commands that talk to the panel, the session, the
// product workspace, the settings and the log. Classified where the failure is found and
// passed up unchanged.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace quenlora {

// In this order; the order is part of the record.
enum class TipoError : std::uint8_t {
    unauthorized,
    panel,
    red,
    cancelado,
    bloqueada,
    sin_verificacion,
    timeout,
    interno,
    // This computer's clock disagrees with the panel's so far that a token it just issued
    // cannot be used; nothing is wrong with the session, which works again once the clock is.
    reloj,
};

// What the person can do about an "interno" failure, for the screens to tell without reading
// the Spanish detail: `sin_almacen`, no secret store answers on this desktop (starting one is
// the way on); `almacen_cerrado`, the store answered and did not do it, locked or refusing
// (unlocking it and trying again is); `navegador`, the default browser could not be opened.
enum class Causa : std::uint8_t { ninguna, sin_almacen, almacen_cerrado, navegador };

struct ErrorApp {
    TipoError tipo = TipoError::interno;
    std::string texto;              // panel: the body; red: transport text; interno: the detail
    std::uint16_t status = 0;       // panel only
    std::uint64_t milisegundos = 0; // timeout only
    Causa causa = Causa::ninguna;   // interno only

    static ErrorApp unauthorized() { return {TipoError::unauthorized, {}, 0, 0, Causa::ninguna}; }
    static ErrorApp panel(std::uint16_t status, std::string cuerpo) {
        return {TipoError::panel, std::move(cuerpo), status, 0, Causa::ninguna};
    }
    static ErrorApp red(std::string texto) {
        return {TipoError::red, std::move(texto), 0, 0, Causa::ninguna};
    }
    static ErrorApp cancelado() { return {TipoError::cancelado, {}, 0, 0, Causa::ninguna}; }
    static ErrorApp bloqueada() { return {TipoError::bloqueada, {}, 0, 0, Causa::ninguna}; }
    static ErrorApp sin_verificacion() {
        return {TipoError::sin_verificacion, {}, 0, 0, Causa::ninguna};
    }
    static ErrorApp timeout(std::uint64_t ms) {
        return {TipoError::timeout, {}, 0, ms, Causa::ninguna};
    }
    static ErrorApp interno(std::string detalle, Causa causa = Causa::ninguna) {
        return {TipoError::interno, std::move(detalle), 0, 0, causa};
    }
    static ErrorApp reloj() { return {TipoError::reloj, {}, 0, 0, Causa::ninguna}; }

    bool operator==(const ErrorApp&) const = default;
};

// The kind's wire text ("unauthorized", "panel", ...).
std::string_view nombre_tipo(TipoError tipo);

// The Spanish message with the error's data filled in.
std::string describir_error_app(const ErrorApp& error);

// The cause's wire text ("sin_almacen", ...); empty for none.
std::string_view nombre_causa(Causa causa);

// {"kind": ..., "message": ...} in this order, then "cause" for an error that has one.
Json serializar_error_app(const ErrorApp& error);

} // namespace quenlora
