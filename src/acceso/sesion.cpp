#include "acceso/sesion.hpp"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <utility>

#include "acceso/biometria.hpp"
#include "acceso/llavero.hpp"
#include "acceso/reentrada.hpp"
#include "acceso/salida_pendiente.hpp"
#include "contexto/configuracion.hpp"

namespace quenlora {
namespace {

using namespace std::chrono_literals;

// An access token is used from memory only while it has more than this left.
constexpr auto margen_de_validez = 30s;

// Past this, a difference between how far this computer's clock and the runtime's moved says
// that the clock was set (or that the computer slept, which the runtime's clock does not count).
constexpr auto salto_de_reloj = 1s;

// While the clock stays as wrong, the panel is asked again this seldom all the same: the
// difference may lie with the panel's clock, or this one may have been set slowly, with no jump
// to see, and the session must not wait for a restart to resume.
constexpr auto reloj_preguntado_de_nuevo = 60s;

RelojMonotono::Instante ahora_monotono(Aplicacion& app) {
    return app.tiempo_de_ejecucion().reloj().ahora();
}

// The person now in memory, if any.
std::optional<Persona> persona_en_memoria(Sesion& sesion) {
    return sesion.acceso.con([](const std::optional<Acceso>& acceso) -> std::optional<Persona> {
        if (acceso) return acceso->persona;
        return std::nullopt;
    });
}

// A sign-in (`epoca_vista` none) stores unconditionally, advances the epoch and replaces the
// proof of a fresh authentication; a renewal stores only while the epoch is still
// `epoca_vista`, and otherwise answers whatever session the change of session left (none after
// a sign-out). A sign-in is the person's own doing; a renewal writes as it was asked to read.
std::expected<std::optional<Persona>, ErrorApp> guardar(Aplicacion& app, Sesion& sesion,
                                                        const Tokens& tokens,
                                                        std::optional<std::uint64_t> epoca_vista,
                                                        Desbloqueo desbloqueo,
                                                        bool autenticacion_nueva = false) {
    auto superada = [&] { return epoca_vista && sesion.epoca.load() != *epoca_vista; };
    {
        std::lock_guard turno(sesion.refresco);
        // Before the write, so that a renewal still on its way cannot store over it.
        if (!epoca_vista) sesion.epoca.fetch_add(1);
        if (superada()) return persona_en_memoria(sesion);
        if (tokens.refresh_token) {
            if (auto r = guardar_credencial(app.credenciales(), entrada_refresco,
                                            *tokens.refresh_token, desbloqueo);
                !r)
                return std::unexpected(r.error());
            // The token of the ended session is now replaced: the new one may be resumed.
            if (!epoca_vista) quitar_salida_pendiente(app);
        }
    }
    auto persona = leer_persona(tokens.id_token, app.reloj().ahora());
    if (!persona) return std::unexpected(persona.error());
    const auto ahora = ahora_monotono(app);
    const auto caduca = caducidad(ahora, tokens.expires_in.value_or(validez_predeterminada));
    // Changes of session count under this same lock, so none can fall between the check and
    // the write, and a sign-out that follows ends this sign-in's proof too.
    const bool guardado = sesion.acceso.con([&](std::optional<Acceso>& acceso) {
        if (superada()) return false;
        if (!epoca_vista) {
            sesion.epoca.fetch_add(1);
            // A later sign-in that proved nothing takes the place of an earlier proof.
            sesion.autenticada_de_nuevo.store(autenticacion_nueva ? ahora.time_since_epoch().count()
                                                                  : Sesion::nunca);
        }
        sesion.desbloqueada.store(true);
        acceso = Acceso{*persona, tokens.access_token, caduca};
        return true;
    });
    if (!guardado) return persona_en_memoria(sesion);
    return *persona;
}

// The person of a session whose access token is still good to use.
std::optional<Persona> persona_con_token_vigente(Aplicacion& app, Sesion& sesion) {
    const auto ahora = ahora_monotono(app);
    return sesion.acceso.con([&](const std::optional<Acceso>& acceso) -> std::optional<Persona> {
        if (acceso && ahora + margen_de_validez < acceso->caduca) return acceso->persona;
        return std::nullopt;
    });
}

// A refused refresh token is deleted only while the store still holds it: a sign-in may have
// stored a new one while the refused one travelled. The panel's refusal is nothing the person
// did, so this never prompts, whoever began the renewal.
void borrar_refresco_rechazado(Aplicacion& app, Sesion& sesion, const std::string& rechazado) {
    std::lock_guard turno(sesion.refresco);
    auto actual = leer_credencial(app.credenciales(), entrada_refresco, Desbloqueo::sin_preguntar);
    if (actual && *actual && **actual == rechazado)
        (void)borrar_credencial(app.credenciales(), entrada_refresco, Desbloqueo::sin_preguntar);
}

// Under the session's lock, like every change of session. The proof of a fresh sign-in goes
// with the session it opened: the lock must not be switched off on it after a sign-out.
void terminar(Sesion& sesion, std::optional<Acceso>& acceso) {
    sesion.epoca.fetch_add(1);
    sesion.autenticada_de_nuevo.store(Sesion::nunca);
    acceso.reset();
}

void vaciar_sesion(Sesion& sesion) {
    sesion.acceso.con([&](std::optional<Acceso>& acceso) { terminar(sesion, acceso); });
}

// A renewal that found no usable refresh token (the panel refused it, or none is stored) ends
// the session that was in memory when it began, as at start: its access token has run out and
// nothing can renew it. A change of session meanwhile is left alone. The welcome screen that
// follows says why the person is there.
void terminar_sesion_sin_renovacion(Aplicacion& app, Sesion& sesion, std::uint64_t epoca) {
    const bool terminada = sesion.acceso.con([&](std::optional<Acceso>& acceso) {
        if (!acceso || sesion.epoca.load() != epoca) return false;
        terminar(sesion, acceso);
        return true;
    });
    if (!terminada) return;
    if (auto avisos = app.estado<AvisoDeSesion>())
        avisos->aviso.con([](std::optional<Aviso>& aviso) {
            aviso = Aviso{std::string(motivo_caducada), {}};
        });
    app.anunciar(anuncio_sesion_cerrada, Json(false));
    (void)app.emitir("sesion-caducada", Json(nullptr));
}

// The mark goes first, so that a secret store that fails (or a crash) can never leave a token
// that the next start would resume; it is lifted once no copy of the token is left. A failure
// says whether the mark stands. The store may prompt to unlock only on the person's own action.
struct BorradoFallido {
    ErrorApp error;
    bool marcada = false;
};

std::expected<void, BorradoFallido> borrar_refresco_marcando(Aplicacion& app,
                                                             Desbloqueo desbloqueo) {
    const bool marcada = marcar_salida_pendiente(app).has_value();
    auto r = borrar_credencial(app.credenciales(), entrada_refresco, desbloqueo);
    if (!r) return std::unexpected(BorradoFallido{r.error(), marcada || hay_salida_pendiente(app)});
    quitar_salida_pendiente(app);
    return {};
}

// The welcome screen may still say that the sign-out is not done: it is now.
void avisar_salida_terminada(Aplicacion& app) {
    (void)app.emitir_a(configuracion::etiqueta_principal, evento_salida_terminada, Json(nullptr));
}

// While the program runs, a deletion the secret store refused is tried again, less often each
// time, until it goes through or a new session (a sign-in) makes it moot. Nobody asked for
// these: a locked store is never made to prompt by them, however long it stays locked.
void reintentar_borrado(Aplicacion& app, std::weak_ptr<Sesion> debil, std::uint64_t epoca,
                        std::size_t intento) {
    const auto espera = esperas_de_borrado[std::min(intento, esperas_de_borrado.size() - 1)];
    app.tiempo_de_ejecucion().tras(espera, [&app, debil, epoca, intento] {
        auto sesion = debil.lock();
        if (!sesion) return;
        bool borrado = false;
        {
            std::lock_guard turno(sesion->refresco);
            if (sesion->epoca.load() != epoca) return;
            borrado = borrar_refresco_marcando(app, Desbloqueo::sin_preguntar).has_value();
        }
        if (borrado) {
            avisar_salida_terminada(app);
            return;
        }
        reintentar_borrado(app, debil, epoca, intento + 1);
    });
}

std::expected<void, BorradoFallido> borrar_refresco(Aplicacion& app, Sesion& sesion,
                                                    Desbloqueo desbloqueo) {
    std::uint64_t epoca = 0;
    std::expected<void, BorradoFallido> r;
    {
        std::lock_guard turno(sesion.refresco);
        epoca = sesion.epoca.load();
        r = borrar_refresco_marcando(app, desbloqueo);
    }
    if (!r)
        if (auto gestionada = app.estado<Sesion>(); gestionada.get() == &sesion)
            reintentar_borrado(app, gestionada, epoca, 0);
    return r;
}

// While a sign-out waits for its deletion, every attempt deletes first; the stored token is
// never used either way.
bool salida_sin_terminar(Aplicacion& app, Sesion& sesion) {
    bool borrado = false;
    {
        // Under the turn of the stored token, so that a sign-in that lifts the mark cannot have
        // its new token deleted here.
        std::lock_guard turno(sesion.refresco);
        if (!hay_salida_pendiente(app)) return false;
        borrado = borrar_refresco_marcando(app, Desbloqueo::sin_preguntar).has_value();
    }
    if (borrado) avisar_salida_terminada(app);
    return true;
}

// A renewal cannot mend this computer's clock, and each one spends a refresh token: after one
// was refused for the clock, the session asks for no other until the clock has been set since,
// or a minute has passed.
bool reloj_igual_de_mal(Aplicacion& app, Sesion& sesion, std::uint64_t epoca) {
    const auto rechazado = sesion.reloj_rechazado.copia();
    if (!rechazado || rechazado->epoca != epoca) return false;
    using std::chrono::nanoseconds;
    const auto pared =
        std::chrono::duration_cast<nanoseconds>(app.reloj().ahora() - rechazado->pared);
    const auto monotono =
        std::chrono::duration_cast<nanoseconds>(ahora_monotono(app) - rechazado->monotono);
    return monotono < reloj_preguntado_de_nuevo &&
           std::chrono::abs(pared - monotono) <= salto_de_reloj;
}

void anotar_reloj(Aplicacion& app, Sesion& sesion,
                  const std::expected<std::optional<Persona>, ErrorApp>& renovada,
                  std::uint64_t epoca) {
    sesion.reloj_rechazado.con([&](std::optional<RelojRechazado>& rechazado) {
        if (!renovada && renovada.error().tipo == TipoError::reloj)
            rechazado = RelojRechazado{app.reloj().ahora(), ahora_monotono(app), epoca};
        else
            rechazado.reset();
    });
}

} // namespace

RelojMonotono::Instante caducidad(RelojMonotono::Instante ahora, std::uint64_t segundos) {
    using Instante = RelojMonotono::Instante;
    const auto por_segundo = static_cast<std::uint64_t>(
        std::chrono::duration_cast<RelojMonotono::Duracion>(std::chrono::seconds(1)).count());
    // In unsigned ticks, so that the distance to the last instant is exact whatever `ahora` is.
    const auto resto = static_cast<std::uint64_t>(Instante::max().time_since_epoch().count()) -
                       static_cast<std::uint64_t>(ahora.time_since_epoch().count());
    if (segundos >= resto / por_segundo) return Instante::max();
    return ahora + std::chrono::seconds(static_cast<std::int64_t>(segundos));
}

std::expected<Persona, ErrorApp> guardar_tokens(Aplicacion& app, Sesion& sesion,
                                                const Tokens& tokens, bool autenticacion_nueva) {
    auto r =
        guardar(app, sesion, tokens, std::nullopt, Desbloqueo::preguntando, autenticacion_nueva);
    if (!r) return std::unexpected(r.error());
    return **r;
}

std::expected<std::optional<Persona>, ErrorApp> renovar_sesion(Aplicacion& app, Sesion& sesion,
                                                               Desbloqueo desbloqueo) {
    const std::uint64_t epoca = sesion.epoca.load();
    // One at a time: a panel that takes each refresh token once would refuse the second of
    // two renewals sent with the same token.
    std::lock_guard turno(sesion.renovacion);
    // The renewal that held the turn (or a sign-in) may have left a fresh session.
    if (auto persona = persona_con_token_vigente(app, sesion)) return persona;
    if (salida_sin_terminar(app, sesion)) return std::nullopt;
    if (reloj_igual_de_mal(app, sesion, epoca)) return std::unexpected(ErrorApp::reloj());

    auto guardado = leer_credencial(app.credenciales(), entrada_refresco, desbloqueo);
    if (!guardado) return std::unexpected(guardado.error());
    if (!*guardado || (*guardado)->empty()) {
        terminar_sesion_sin_renovacion(app, sesion, epoca);
        return std::nullopt;
    }
    const std::string refresco = std::move(**guardado);

    auto tokens = pedir_tokens(app, {{"grant_type", "refresh_token"},
                                     {"refresh_token", refresco},
                                     {"client_id", std::string(cliente_oidc)}});
    if (!tokens) {
        // Only the panel's refusal ends the session; an outage leaves everything as it was.
        if (tokens.error().tipo != TipoError::unauthorized) return std::unexpected(tokens.error());
        borrar_refresco_rechazado(app, sesion, refresco);
        terminar_sesion_sin_renovacion(app, sesion, epoca);
        return std::nullopt;
    }
    auto renovada = guardar(app, sesion, *tokens, epoca, desbloqueo);
    anotar_reloj(app, sesion, renovada, epoca);
    return renovada;
}

std::expected<bool, ErrorApp> comprobar_bloqueo_al_abrir(Aplicacion& app, Sesion& sesion,
                                                         Desbloqueo desbloqueo) {
    if (sesion.desbloqueada.load()) return false;
    // A session the person ended is not resumed, so there is nothing to guard.
    if (hay_salida_pendiente(app)) return false;
    const auto interruptor = leer_interruptor_de_bloqueo(app.credenciales(), desbloqueo);
    if (interruptor == std::optional<bool>(false)) return false;
    // Without a stored session there is nothing to guard, and a store that cannot be read now
    // holds none that could be resumed: its own failure is the answer, never the lock, and no
    // renewal follows that could read the token on a second, luckier try.
    auto refresco = leer_credencial(app.credenciales(), entrada_refresco, desbloqueo);
    if (!refresco) return std::unexpected(refresco.error());
    // A switch that cannot be read guards a stored session as one switched on does, and
    // whether a verifier can be reached does not matter either: a lock switched on after a
    // verification stays shut when verifying is not possible now.
    return *refresco && !(*refresco)->empty();
}

std::expected<void, ErrorApp> cruzar_bloqueo_al_abrir(Aplicacion& app, Sesion& sesion,
                                                      Desbloqueo desbloqueo) {
    auto cerrado = comprobar_bloqueo_al_abrir(app, sesion, desbloqueo);
    if (!cerrado) return std::unexpected(cerrado.error());
    if (*cerrado) return std::unexpected(ErrorApp::bloqueada());
    return {};
}

std::expected<std::string, ErrorApp> token_de_acceso_vigente(Aplicacion& app, Sesion& sesion,
                                                             Desbloqueo desbloqueo) {
    const auto ahora = ahora_monotono(app);
    auto en_memoria =
        sesion.acceso.con([&](const std::optional<Acceso>& acceso) -> std::optional<std::string> {
            if (acceso && ahora + margen_de_validez < acceso->caduca) return acceso->access_token;
            return std::nullopt;
        });
    if (en_memoria) return std::move(*en_memoria);
    if (auto puerta = cruzar_bloqueo_al_abrir(app, sesion, desbloqueo); !puerta)
        return std::unexpected(puerta.error());
    auto renovada = renovar_sesion(app, sesion, desbloqueo);
    if (!renovada) return std::unexpected(renovada.error());
    // No renewal, no token: the one in memory has run out.
    if (!*renovada) return std::unexpected(ErrorApp::unauthorized());
    auto renovado =
        sesion.acceso.con([](const std::optional<Acceso>& acceso) -> std::optional<std::string> {
            if (acceso) return acceso->access_token;
            return std::nullopt;
        });
    if (!renovado) return std::unexpected(ErrorApp::unauthorized());
    return std::move(*renovado);
}

void olvidar_rechazo_del_reloj(Sesion& sesion) {
    sesion.reloj_rechazado.con([](std::optional<RelojRechazado>& rechazado) { rechazado.reset(); });
}

void descartar_token_de_acceso(Sesion& sesion, std::string_view rechazado) {
    sesion.acceso.con([&](std::optional<Acceso>& acceso) {
        if (acceso && acceso->access_token == rechazado)
            acceso->caduca = RelojMonotono::Instante::min();
    });
}

namespace {

std::expected<Json, ErrorApp> responder_sesion_actual(Aplicacion& app, Sesion& sesion,
                                                      Desbloqueo desbloqueo) {
    if (auto en_memoria = persona_en_memoria(sesion)) return serializar_persona(*en_memoria);
    if (auto puerta = cruzar_bloqueo_al_abrir(app, sesion, desbloqueo); !puerta)
        return std::unexpected(puerta.error());
    auto renovada = renovar_sesion(app, sesion, desbloqueo);
    if (!renovada) return std::unexpected(renovada.error());
    return serializar_persona_opcional(*renovada);
}

std::optional<std::shared_future<RespuestaAdelantada>> tomar_adelantada(Sesion& sesion) {
    return sesion.adelantada.con([](std::optional<std::shared_future<RespuestaAdelantada>>& a) {
        return std::exchange(a, std::nullopt);
    });
}

// The early answer, when it still says what asking now would: no change of session came
// after it, and a failure is only taken from work that was still going when asked (else the
// page would wait twice for the same outage).
std::optional<std::expected<Json, ErrorApp>> respuesta_adelantada(Sesion& sesion) {
    auto adelantada = tomar_adelantada(sesion);
    if (!adelantada) return std::nullopt;
    const bool ya_estaba =
        adelantada->wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    try {
        const RespuestaAdelantada& r = adelantada->get();
        if (!r.respuesta || r.epoca != sesion.epoca.load() ||
            r.desbloqueada != sesion.desbloqueada.load())
            return std::nullopt;
        if (!r.respuesta->has_value() && ya_estaba) return std::nullopt;
        return r.respuesta;
    } catch (const std::future_error&) { // the runtime closed before the work ran
        return std::nullopt;
    }
}

} // namespace

void adelantar_sesion_actual(Aplicacion& app) {
    auto sesion = app.estado<Sesion>();
    if (!sesion) return;
    auto promesa = std::make_shared<std::promise<RespuestaAdelantada>>();
    sesion->adelantada.con([&](std::optional<std::shared_future<RespuestaAdelantada>>& a) {
        a = promesa->get_future().share();
    });
    const bool lanzada =
        app.tiempo_de_ejecucion().en_hilo_propio("sesion-adelantada", [&app, sesion, promesa] {
            // Read before the work, so that a change that lands while it runs, or just after,
            // outdates the answer. A renewal that the work itself completed unlocks too: the
            // answer then goes, and the first question finds the person in memory.
            RespuestaAdelantada r;
            r.epoca = sesion->epoca.load();
            r.desbloqueada = sesion->desbloqueada.load();
            try {
                // The start may prompt.
                r.respuesta = responder_sesion_actual(app, *sesion, Desbloqueo::preguntando);
            } catch (...) { // NOLINT(bugprone-empty-catch): the first call then works it out
            }
            promesa->set_value(std::move(r));
        });
    if (!lanzada) (void)tomar_adelantada(*sesion);
}

std::expected<Json, ErrorApp> sesion_actual(Aplicacion& app, Sesion& sesion,
                                            Desbloqueo desbloqueo) {
    if (auto adelantada = respuesta_adelantada(sesion)) return std::move(*adelantada);
    return responder_sesion_actual(app, sesion, desbloqueo);
}

namespace {

// The mark stands before the session is emptied, under the turn of the stored token: a renewal
// that starts once the session is empty finds it and deletes the token instead of sending it,
// so nothing can store a new token after the sign-out has deleted the old one.
void vaciar_marcando(Aplicacion& app, Sesion& sesion) {
    std::lock_guard turno(sesion.refresco);
    (void)marcar_salida_pendiente(app);
    vaciar_sesion(sesion);
}

} // namespace

std::expected<void, ErrorApp> cerrar_sesion(Aplicacion& app, Sesion& sesion) {
    vaciar_marcando(app, sesion);
    app.anunciar(anuncio_sesion_cerrada, Json(true));
    auto r = borrar_refresco(app, sesion, Desbloqueo::preguntando);
    if (r) return {};
    // Without the mark the next start would resume the session: the person must hear so.
    if (!r.error().marcada)
        (void)app.emitir_a(configuracion::etiqueta_principal, evento_salida_sin_marca,
                           Json(nullptr));
    return std::unexpected(r.error().error);
}

void olvidar_sesion(Aplicacion& app) {
    auto sesion = app.estado<Sesion>();
    if (sesion) vaciar_marcando(app, *sesion);
    app.anunciar(anuncio_sesion_cerrada, Json(false));
    // Not asked for by the person at this moment: no prompt.
    if (sesion)
        (void)borrar_refresco(app, *sesion, Desbloqueo::sin_preguntar);
    else
        (void)borrar_refresco_marcando(app, Desbloqueo::sin_preguntar);
}

void cerrar_sesion_tras_baja(Aplicacion& app) {
    olvidar_sesion(app);
    (void)app.emitir("cuenta-eliminada", Json(nullptr));
}

} // namespace quenlora
