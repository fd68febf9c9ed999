#pragma once
// The user's secret store: texts kept under a service and an entry name across runs.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quenlora {

// How a store's failure description begins, by its cause, so that whoever shows it can tell the
// person what to do; the store's own words follow after ": ". With no store answering at all (no
// session bus, none installed, or one that went away), nothing but starting one helps.
inline constexpr std::string_view sin_almacen =
    "ningún almacén de secretos responde en este escritorio (la sesión se guarda en un Secret "
    "Service, como GNOME Keyring)";
// A store that answered and did not do it: locked, with the prompt to unlock it dismissed or
// impossible to show, or refusing for a reason of its own. Unlocking it and trying again helps.
inline constexpr std::string_view almacen_cerrado =
    "el almacén de secretos está bloqueado o rechazó la operación (hay que desbloquear el "
    "llavero)";

// Whether a call may show the store's own prompt to unlock it: only on the person's own action
// (the start, a click). Work that goes on by itself, such as a retry, never brings a prompt.
enum class Desbloqueo : bool { sin_preguntar, preguntando };

class Credenciales {
  public:
    virtual ~Credenciales() = default;
    // Each entry is read from, and written to, the place new entries go (the store's default
    // collection), so that what is read is what was last written. An entry that is there but
    // locked is unlocked through the store's prompt only with `preguntando`; without it, or
    // when it stays locked, the call fails beginning with `almacen_cerrado`.
    //
    // None when the entry does not exist; the error is the store's description, beginning with
    // one of the two causes above.
    virtual std::expected<std::optional<std::string>, std::string>
    leer(std::string_view servicio, std::string_view entrada, Desbloqueo desbloqueo) = 0;
    // Creates the entry or replaces its value; a failed write leaves the old value. A write
    // that succeeds leaves no other copy of the entry that can be reached without unlocking
    // anything, so that no older value can be read in its place.
    virtual std::expected<void, std::string> guardar(std::string_view servicio,
                                                     std::string_view entrada,
                                                     std::string_view valor,
                                                     Desbloqueo desbloqueo) = 0;
    // Succeeds only when no copy of the entry is left, also when it did not exist; a copy that
    // stays locked is a failure beginning with `almacen_cerrado`.
    virtual std::expected<void, std::string>
    borrar(std::string_view servicio, std::string_view entrada, Desbloqueo desbloqueo) = 0;
    // Whether `guardar` can write now: a failure beginning with `almacen_cerrado` when the place
    // it writes to is locked and stays so; a store with no such place yet is not locked.
    virtual std::expected<void, std::string> comprobar_escritura(Desbloqueo desbloqueo) = 0;
};

} // namespace quenlora
