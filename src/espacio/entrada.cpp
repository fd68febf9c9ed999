#include "espacio/entrada.hpp"

#include "acceso/sesion.hpp"
#include "base/utf8.hpp"
#include "contexto/configuracion.hpp"
#include "contexto/panel.hpp"
#include "espacio/navegacion.hpp"
#include "espacio/producto.hpp"

namespace quenlora {

PeticionHttp peticion_de_ticket(std::string_view panel, std::string_view token) {
    PeticionHttp p;
    p.metodo = MetodoHttp::post;
    p.url = std::string(panel) + "/api/oidc/ticket";
    p.cabeceras = {{"Authorization", "Bearer " + std::string(token)},
                   {"Content-Type", "application/json"}};
    p.cuerpo = json::compacto(Json{{"plataforma", "escritorio"}});
    p.espera = limite_del_ticket;
    return p;
}

std::expected<EntradaDeProducto, ErrorApp> entrada_de_producto(Aplicacion& app, Sesion& sesion,
                                                               const Producto& producto,
                                                               std::chrono::milliseconds limite,
                                                               Iniciativa quien) {
    auto direccion = url::analizar(producto.url);
    if (!direccion) return std::unexpected(ErrorApp::interno(direccion.error()));
    // The person may have just put the clock (or the panel's) right: their click does not wait
    // for the minute after which work that runs by itself asks again.
    if (quien == Iniciativa::persona) olvidar_rechazo_del_reloj(sesion);
    // Only the person's own entry may bring the secret store's prompt on a renewal.
    const Desbloqueo desbloqueo =
        quien == Iniciativa::persona ? Desbloqueo::preguntando : Desbloqueo::sin_preguntar;
    auto token = token_de_acceso_vigente(app, sesion, desbloqueo);
    if (!token) return std::unexpected(token.error());

    const std::string panel = url_del_panel(app.sistema());
    if (auto base = url::analizar(panel))
        if (auto correo = url_directa_correo(producto, *direccion, *base))
            return EntradaDeProducto{*correo, std::nullopt};

    // A failed ticket never stops a product from opening: it opens at its own address.
    bool renovada = false;
    auto reentradas = app.estado<ReentradasRecientes>();
    auto ahora = [&app] { return app.tiempo_de_ejecucion().reloj().ahora(); };
    // A renewal that did not bring the ticket holds back the next ones of work that runs by
    // itself.
    auto en_balde = [&] {
        if (renovada && reentradas)
            anotar_renovacion_en_balde(*reentradas, producto.clave, ahora());
    };
    auto propia = [&](ErrorApp por_que) {
        en_balde();
        return EntradaDeProducto{direccion->href(), std::move(por_que), renovada};
    };
    auto cliente = app.cliente_http();
    if (!cliente) return propia(ErrorApp::interno(cliente.error()));
    auto pedir = [&](const std::string& acceso) {
        PeticionHttp peticion = peticion_de_ticket(panel, acceso);
        peticion.espera = limite;
        return cliente->enviar(peticion);
    };
    auto respuesta = pedir(*token);
    // The panel no longer takes an access token that has not run out: it is dropped and the
    // session renewed, by the one renewal every other caller waits on, and the ticket asked
    // again with the new token. A refused renewal has ended the session; a second 401 is the
    // panel's refusal of the session.
    if (respuesta && respuesta->estado() == 401) {
        if (reentradas && !admitir_renovacion(*reentradas, producto.clave, ahora(),
                                              quien == Iniciativa::automatica)) {
            auto retenida = propia(ErrorApp::panel(401, {}));
            retenida.retenida = true;
            return retenida;
        }
        descartar_token_de_acceso(sesion, *token);
        auto renovado = token_de_acceso_vigente(app, sesion, desbloqueo);
        renovada = true;
        if (!renovado) {
            en_balde();
            return std::unexpected(renovado.error());
        }
        respuesta = pedir(*renovado);
    }
    if (!respuesta) return propia(ErrorApp::red(respuesta.error().texto));
    const std::uint16_t estado = respuesta->estado();
    if (estado == 401) {
        en_balde();
        return std::unexpected(ErrorApp::unauthorized());
    }
    if (estado < 200 || estado > 299) return propia(ErrorApp::panel(estado, {}));
    auto cuerpo = respuesta->leer_todo();
    if (!cuerpo) return propia(ErrorApp::red(cuerpo.error().texto));
    auto ticket = leer_ticket_entrada(utf8::decodificar_con_perdida(*cuerpo));
    if (!ticket) return propia(ErrorApp::interno(ticket.error()));
    auto entrada =
        url_de_entrada_con_ticket(panel, *ticket, url_de_vuelta_al_panel(producto.url, panel));
    if (!entrada) return std::unexpected(entrada.error());
    return EntradaDeProducto{std::move(*entrada), std::nullopt, renovada};
}

std::expected<std::string, ErrorApp> url_de_entrada_producto(Aplicacion& app, Sesion& sesion,
                                                             const Producto& producto,
                                                             std::chrono::milliseconds limite,
                                                             Iniciativa quien) {
    auto entrada = entrada_de_producto(app, sesion, producto, limite, quien);
    if (!entrada) return std::unexpected(entrada.error());
    return std::move(entrada->direccion);
}

bool ticket_rechazado(const ErrorApp& por_que) {
    if (por_que.tipo != TipoError::panel) return false;
    const std::uint16_t estado = por_que.status;
    return estado >= 400 && estado <= 499 && estado != 401 && estado != 408 && estado != 429;
}

std::optional<std::string> url_directa_correo(const Producto& producto, const url::Url& direccion,
                                              const url::Url& panel) {
    if (producto.clave != "correo" || direccion.origen() != panel.origen() ||
        direccion.ruta() != "/productos/correo")
        return std::nullopt;
    return "https://" + std::string(configuracion::host_correo) + "/";
}

std::string url_de_vuelta_al_panel(std::string_view producto, std::string_view panel) {
    auto p = url::analizar(producto);
    auto base = url::analizar(panel);
    if (!p || !base || p->origen() != base->origen()) return std::string(producto);
    std::string vuelta = p->ruta();
    if (p->consulta_cruda()) vuelta += "?" + *p->consulta_cruda();
    return vuelta;
}

std::expected<std::string, ErrorApp> url_de_entrada_con_ticket(std::string_view panel,
                                                               std::string_view ticket,
                                                               std::string_view volver) {
    auto entrada = url::analizar(std::string(panel) + "/app/entrar");
    if (!entrada) return std::unexpected(ErrorApp::interno(entrada.error()));
    std::string texto = entrada->href();
    if (auto almohadilla = texto.find('#'); almohadilla != std::string::npos)
        texto.resize(almohadilla);
    const auto& consulta = entrada->consulta_cruda();
    texto += consulta ? (consulta->empty() ? "" : "&") : "?";
    texto += url::codificar_formulario(
        {{"ticket", std::string(ticket)}, {"volver", std::string(volver)}});
    auto final = url::analizar(texto);
    if (!final) return std::unexpected(ErrorApp::interno(final.error()));
    return final->href();
}

} // namespace quenlora
