/*
 * Reads and writes clipboard text for the interface's commands. Each command hands its work to the
 * runtime's blocking pool and waits for the answer. A read holds the cache lock for its whole
 * length: it returns the cached text when the clipboard's sequence number matches, and otherwise
 * reads again, retrying while the clipboard is busy, and cuts the text down to the admitted form.
 * A write first checks the text and that the main window and its view exist, then puts the text on
 * the clipboard with that window as its owner. Every platform failure becomes an internal error.
 */
#include "espacio/portapapeles.hpp"

#include <chrono>
#include <exception>
#include <string>
#include <thread>

#include "base/utf8.hpp"
#include "contexto/configuracion.hpp"

namespace quenlora {
namespace {

// The `no_disponible` case breaks out of the switch to the final return, which also answers any
// value the switch does not name.
ErrorApp error_de(FalloPortapapeles fallo) {
    switch (fallo) {
    case FalloPortapapeles::ocupado:
        return ErrorApp::interno("portapapeles ocupado");
    case FalloPortapapeles::no_disponible:
        break;
    case FalloPortapapeles::no_se_pudo_copiar:
        return ErrorApp::interno("no se pudo copiar");
    }
    return ErrorApp::interno("portapapeles no disponible");
}

// Another program may hold the clipboard for a moment: five attempts, 10 ms apart.
template <class F> auto con_reintentos(F intento) {
    auto resultado = intento();
    for (int pausas = 0; pausas < 4; ++pausas) {
        // Only `ocupado` is retried; a success or any other failure returns at once. Example:
        // busy, busy, success gives three calls and two pauses. After the fourth pause, the fifth
        // call's result is kept whatever it is.
        if (resultado || resultado.error() != FalloPortapapeles::ocupado) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        resultado = intento();
    }
    return resultado;
}

std::string texto_admitido(std::string texto) {
    // Cuts at the first NUL, so "ab\0cd" becomes "ab".
    if (auto nul = texto.find('\0'); nul != std::string::npos) texto.resize(nul);
    // A rejected text becomes empty rather than an error. For example, 2001 code points read as
    // "".
    if (!utf8::es_valido(texto) || utf8::contar(texto) > maximo_caracteres_portapapeles) return {};
    return texto;
}

// The pool's answer; the task's own failure (the runtime closed) as an internal error.
template <class T, class F>
std::expected<T, ErrorApp> en_el_grupo_de_bloqueo(Aplicacion& app, F llamada) {
    try {
        // `get()` blocks the caller until the pool task finishes. Any std::exception thrown while
        // submitting or waiting becomes an internal error carrying its message.
        return app.tiempo_de_ejecucion().en_bloqueo(std::move(llamada)).get();
    } catch (const std::exception& e) {
        return std::unexpected(ErrorApp::interno(e.what()));
    }
}

} // namespace

std::expected<std::string, ErrorApp> leer_portapapeles(Portapapeles& portapapeles,
                                                       CacheDelPortapapeles& cache) {
    return cache.lectura.con(
        [&](LecturaDelPortapapeles& l) -> std::expected<std::string, ErrorApp> {
            const std::uint32_t secuencia = portapapeles.numero_de_secuencia();
            // A sequence number of 0 never hits the cache, and a hit also needs a cached text, so
            // the first read always asks the clipboard.
            if (secuencia != 0 && l.texto && secuencia == l.secuencia) return *l.texto;
            // Reads wait here while holding the cache lock, up to five attempts.
            auto leido = con_reintentos([&] { return portapapeles.leer_texto(); });
            if (!leido) return std::unexpected(error_de(leido.error()));
            std::string texto = texto_admitido(std::move(*leido));
            // Kept under the number from before the read: a copy made while the read waited
            // changed it, so the next read asks the owner again.
            l.secuencia = secuencia;
            // An empty result from a rejected text is cached too, so it is served again until the
            // sequence number changes.
            l.texto = texto;
            return texto;
        });
}

std::expected<void, ErrorApp> escribir_portapapeles(Portapapeles& portapapeles,
                                                    std::string_view texto, const Ventana* dueno) {
    auto hecho = con_reintentos([&] { return portapapeles.escribir_texto(texto, dueno); });
    if (!hecho) return std::unexpected(error_de(hecho.error()));
    return {};
}

std::expected<std::string, ErrorApp> portapapeles_leer(Aplicacion& app,
                                                       CacheDelPortapapeles& cache) {
    return en_el_grupo_de_bloqueo<std::string>(
        app, [&app, &cache] { return leer_portapapeles(app.portapapeles(), cache); });
}

std::expected<void, ErrorApp> portapapeles_escribir(Aplicacion& app, std::string_view texto) {
    // Writing is stricter than reading: invalid UTF-8, too many code points or any NUL rejects the
    // text, where reading would cut or empty it.
    if (!utf8::es_valido(texto) || utf8::contar(texto) > maximo_caracteres_portapapeles ||
        texto.find('\0') != std::string_view::npos)
        return std::unexpected(ErrorApp::interno("texto no válido"));
    auto principal = app.ventana(configuracion::etiqueta_principal);
    // Both the main window and its view must exist; the window becomes the clipboard's owner.
    if (!principal || !app.vista(configuracion::etiqueta_principal))
        return std::unexpected(ErrorApp::interno("no hay ventana principal"));
    // The task captures its own copy of the text and of the window handle.
    return en_el_grupo_de_bloqueo<void>(app, [&app, principal, t = std::string(texto)] {
        return escribir_portapapeles(app.portapapeles(), t, principal.get());
    });
}

} // namespace quenlora
