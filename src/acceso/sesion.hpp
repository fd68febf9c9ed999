#pragma once
// The signed-in session: storing the tokens of a sign-in or renewal, renewing from the stored
// refresh token, the access token other parts send to the panel, the lock gate, and the
// session commands with the sign-outs.
//
// Races kept out: renewals run one at a time, and one that finds a fresh session when its
// turn comes uses it; a refused refresh token is deleted only while the store still holds
// that token; a renewal that began before a change of session (a sign-in or a sign-out)
// stores nothing.

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "acceso/sesion_estado.hpp"
#include "acceso/tokens.hpp"
#include "base/json.hpp"
#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

// Announced on the application's own bus when the session was emptied, before the refresh
// token is deleted; whoever keeps data of the person's listens for it. The payload is true
// for a sign-out by the person (the mail task then looks again at once), false otherwise.
inline constexpr std::string_view anuncio_sesion_cerrada = "sesion://cerrada";

// Told to the main window when a sign-out could neither delete the stored refresh token nor
// mark it as not to be resumed: the next start may sign the person back in.
inline constexpr std::string_view evento_salida_sin_marca = "salida-sin-marca";

// Told to the main window when a sign-out's refresh token, which the secret store would not
// delete then, has been deleted since by a later attempt: nothing of that session is left.
inline constexpr std::string_view evento_salida_terminada = "salida-terminada";

// Waits before each new attempt to delete a refresh token the secret store refused at a
// sign-out, while the program runs; the last one repeats.
inline constexpr std::array<std::chrono::seconds, 5> esperas_de_borrado{
    std::chrono::seconds(2), std::chrono::seconds(4), std::chrono::seconds(8),
    std::chrono::seconds(16), std::chrono::seconds(30)};

// Seconds of validity assumed when the answer gives none.
inline constexpr std::uint64_t validez_predeterminada = 600;

// `ahora` plus `segundos`, or the clock's last instant when the sum would pass it.
RelojMonotono::Instante caducidad(RelojMonotono::Instante ahora, std::uint64_t segundos);

// Writes a new refresh token, reads the person from the ID token and replaces the signed-in
// state; answers the person. A failure to write leaves everything as it was; a bad ID token
// leaves a written refresh token written. `autenticacion_nueva`: the sign-in proved that the
// person has just typed their credentials at the panel, which lasts until the next sign-in or
// sign-out.
std::expected<Persona, ErrorApp> guardar_tokens(Aplicacion& app, Sesion& sesion,
                                                const Tokens& tokens,
                                                bool autenticacion_nueva = false);

// None when no session can be renewed: no refresh token is stored, or the panel refused it
// (it is then deleted); a session still in memory then ends at once, as a sign-out that every
// page hears ("sesion-caducada"), with the notice "caducada" for the welcome screen. Any other
// failure changes nothing. When a sign-in or a sign-out came while the renewal ran, nothing is
// stored and the session that change left is answered (none after a sign-out). After a renewal
// whose tokens this computer's clock refused ("reloj"), the same session answers "reloj" without
// asking the panel until the clock has been set (or the computer has slept) since.
//
// Reads and writes the store with `desbloqueo`: `sin_preguntar` for a renewal nobody asked for
// at this moment (a re-entry, an automatic retry), which meets a locked store as `almacen_cerrado`
// at once; a refused token is deleted without a prompt either way.
std::expected<std::optional<Persona>, ErrorApp> renovar_sesion(Aplicacion& app, Sesion& sesion,
                                                               Desbloqueo desbloqueo);

// True when the person must pass the verification before the stored refresh token may be
// used: not yet unlocked in this run, the switch on (or unreadable) and a refresh token
// stored, whether or not a verification can be shown now. The store's error when the refresh
// token cannot be read: no session can be resumed then, so there is nothing to lock. Prompts
// nobody for a verification; the store's prompt only with `preguntando`.
std::expected<bool, ErrorApp> comprobar_bloqueo_al_abrir(Aplicacion& app, Sesion& sesion,
                                                         Desbloqueo desbloqueo);

// The gate as the commands meet it: "bloqueada" while shut, the store's error as above.
std::expected<void, ErrorApp> cruzar_bloqueo_al_abrir(Aplicacion& app, Sesion& sesion,
                                                      Desbloqueo desbloqueo);

// An access token valid for more than 30 seconds from memory, or the one a renewal gives; never
// the expired one in memory when no renewal could be had ("unauthorized"). `desbloqueo` as for
// `renovar_sesion`: `preguntando` only when the person asked for what needs the token.
std::expected<std::string, ErrorApp> token_de_acceso_vigente(Aplicacion& app, Sesion& sesion,
                                                             Desbloqueo desbloqueo);

// The person asked for something that needs the panel: the next renewal asks it even if this
// computer's clock looks as wrong as when the last one was refused for it.
void olvidar_rechazo_del_reloj(Sesion& sesion);

// The panel refused `rechazado` although it had not run out: it goes from memory, so that the
// next caller (`token_de_acceso_vigente`) renews, while the person stays signed in. A token that
// a renewal already put in its place is kept.
void descartar_token_de_acceso(Sesion& sesion, std::string_view rechazado);

// Starts, on a thread of its own, the answer of the page's first `sesion_actual` (the lock's
// switch and the refresh token read and, with a session to resume, its renewal at the panel),
// so that it is ready, or on its way, while the web process starts. Nothing without a Sesion.
void adelantar_sesion_actual(Aplicacion& app);
// Command bodies. `sesion_actual` takes the early answer the first time, unless a sign-in, a
// sign-out or an unlock came since its work began; an early failure that was already over when
// asked is not repeated to the page but tried again. It reads the store with `desbloqueo`:
// `preguntando` at the start and on the person's click, `sin_preguntar` when the page asks
// again by itself (after an outage, or when a session ended), which then meets a locked store
// as `almacen_cerrado` at once.
std::expected<Json, ErrorApp> sesion_actual(Aplicacion& app, Sesion& sesion, Desbloqueo desbloqueo);
std::expected<void, ErrorApp> cerrar_sesion(Aplicacion& app, Sesion& sesion);

// The sign-out of the re-entry and account-deletion paths: like `cerrar_sesion` without
// waking the mail monitor, every failure ignored.
//
// After either sign-out, a refresh token the secret store would not delete is tried again
// after each of `esperas_de_borrado` until it goes ("salida-terminada"), unless a sign-in comes
// first.
void olvidar_sesion(Aplicacion& app);

// After the panel confirmed the deletion of the account: forgets the session and tells every
// page "cuenta-eliminada".
void cerrar_sesion_tras_baja(Aplicacion& app);

} // namespace quenlora
