/*
 * Dispatches the shell's own plugin commands by key. Each branch reads what it needs from the JSON
 * arguments, acts on the application or the calling web view, and settles respuesta by replying or
 * rejecting. Most branches settle at once on the calling thread. Opening a URL or showing a file
 * in its folder instead goes to the runtime through abrir_en_segundo_plano and settles there. A
 * key that matches no branch is rejected with the text from concesiones::texto_de_rechazo.
 */
#include "plataforma/linux/complementos.hpp"

#include <cmath>
#include <filesystem>

#include <sys/utsname.h>

#include "contexto/concesiones.hpp"
#include "contexto/configuracion.hpp"
#include "plataforma/linux/aplicacion_gtk.hpp"

namespace quenlora::escritorio {
namespace {

namespace p = concesiones::plugin;

// Null both when the arguments are not an object and when the key is absent, so callers test one
// pointer for either case.
const Json* campo(const Json& argumentos, std::string_view clave) {
    if (!argumentos.is_object()) return nullptr;
    auto it = argumentos.find(clave);
    return it == argumentos.end() ? nullptr : &*it;
}

// With key "x" and name "url" this gives: x: falta o no es válido "url".
std::string falta(std::string_view clave, std::string_view nombre) {
    return std::string(clave) + ": falta o no es válido \"" + std::string(nombre) + "\"";
}

// The kernel release string from uname, or empty when uname fails.
std::string version_del_nucleo() {
    utsname datos{};
    if (::uname(&datos) != 0) return "";
    return datos.release;
}

// The opener waits for the launched program to start: not on the main thread.
void abrir_en_segundo_plano(AplicacionGtk& app, Respuesta respuesta,
                            std::function<std::expected<void, std::string>(Abridor&)> abrir) {
    // The task captures app by reference, so the application must outlive it. respuesta is moved
    // in and settled once: null on success, or the opener's error text.
    app.tiempo_de_ejecucion().lanzar(
        [&app, respuesta = std::move(respuesta), abrir = std::move(abrir)]() mutable {
            auto hecho = abrir(app.abridor());
            if (hecho)
                respuesta.responder(nullptr);
            else
                respuesta.rechazar(Json(hecho.error()));
        });
}

} // namespace

void atender_complemento(AplicacionGtk& app, VistaWebGtk& vista, std::string_view clave,
                         const Json& argumentos, Respuesta respuesta) {
    if (clave == p::nombre_de_la_app)
        return respuesta.responder(Json(configuracion::nombre_producto));
    if (clave == p::version_de_la_app) return respuesta.responder(Json(configuracion::version));

    if (clave == p::escuchar_evento || clave == p::dejar_de_escuchar) {
        // Both subscription keys share the parsing; listening registers the event under the id,
        // and the other key drops that id.
        auto peticion = leer_peticion_de_oyente(argumentos);
        if (!peticion) return respuesta.rechazar(Json(peticion.error()));
        if (clave == p::escuchar_evento)
            vista.oyentes().escuchar(std::move(peticion->evento), peticion->id);
        else
            vista.oyentes().dejar(peticion->id);
        return respuesta.responder(nullptr);
    }

    if (clave == p::fijar_tema_de_ventana) {
        const Json* tema = campo(argumentos, "tema");
        std::optional<std::string> elegido;
        // Only "dark" and "light" are taken as a theme. A missing or null tema passes no theme on
        // to fijar_tema, and any other value is rejected.
        if (tema != nullptr && tema->is_string() && (*tema == "dark" || *tema == "light"))
            elegido = tema->get<std::string>();
        else if (tema != nullptr && !tema->is_null())
            return respuesta.rechazar(Json(falta(clave, "tema")));
        auto ventana = vista.ventana_gtk();
        // The calling view can be left without its window, so that case is rejected instead of
        // used.
        if (!ventana) return respuesta.rechazar(Json("la ventana ya no existe"));
        ventana->fijar_tema(std::move(elegido));
        return respuesta.responder(nullptr);
    }

    if (clave == p::ocultar_ventana) {
        auto ventana = vista.ventana_gtk();
        if (!ventana) return respuesta.rechazar(Json("la ventana ya no existe"));
        auto hecho = ventana->ocultar();
        if (!hecho) return respuesta.rechazar(Json(hecho.error()));
        return respuesta.responder(nullptr);
    }

    if (clave == p::fijar_zoom_de_vista) {
        const Json* factor = campo(argumentos, "factor");
        // Any JSON number passes here; whether the factor is acceptable is left to fijar_zoom,
        // whose error goes back as the rejection.
        if (factor == nullptr || !factor->is_number())
            return respuesta.rechazar(Json(falta(clave, "factor")));
        auto hecho = vista.fijar_zoom(factor->get<double>());
        if (!hecho) return respuesta.rechazar(Json(hecho.error()));
        return respuesta.responder(nullptr);
    }

    if (clave == p::abrir_url) {
        const Json* url = campo(argumentos, "url");
        if (url == nullptr || !url->is_string())
            return respuesta.rechazar(Json(falta(clave, "url")));
        std::string direccion = url->get<std::string>();
        // The URL is checked against the grants before anything is launched, and the rejection
        // names it.
        if (!concesiones::admitida_por_el_abridor(direccion))
            return respuesta.rechazar(Json("Not allowed to open url " + direccion));
        // direccion is captured by value because the lambda runs later on the runtime.
        return abrir_en_segundo_plano(app, std::move(respuesta), [direccion](Abridor& a) {
            return a.abrir_direccion(direccion);
        });
    }

    if (clave == p::mostrar_en_carpeta) {
        const Json* ruta = campo(argumentos, "path");
        if (ruta == nullptr || !ruta->is_string())
            return respuesta.rechazar(Json(falta(clave, "path")));
        // The path is taken as given, with no check against the grants here.
        std::filesystem::path archivo(ruta->get<std::string>());
        return abrir_en_segundo_plano(app, std::move(respuesta), [archivo](Abridor& a) {
            return a.mostrar_en_carpeta(archivo);
        });
    }

    if (clave == p::arquitectura) return respuesta.responder(Json(configuracion::arquitectura));
    // Executables on this platform have no file extension, so the answer is the empty string.
    if (clave == p::extension_de_ejecutables) return respuesta.responder(Json(""));
    if (clave == p::familia_del_sistema) return respuesta.responder(Json("unix"));
    if (clave == p::tipo_de_sistema || clave == p::plataforma)
        return respuesta.responder(Json("linux"));
    if (clave == p::version_del_sistema) return respuesta.responder(Json(version_del_nucleo()));
    if (clave == p::idioma_del_sistema) {
        auto idiomas = app.sistema().idiomas_preferidos();
        // The first preferred language, or null when the system lists none.
        return respuesta.responder(idiomas.empty() ? Json(nullptr) : Json(idiomas.front()));
    }

    if (clave == p::reiniciar) {
        // The caller is answered first, and nothing from reiniciar is reported back.
        respuesta.responder(nullptr);
        return app.reiniciar();
    }

    // All three updater keys are rejected with the same fixed text.
    if (clave == p::buscar_actualizacion || clave == p::descargar_actualizacion ||
        clave == p::instalar_actualizacion)
        return respuesta.rechazar(Json(texto_sin_actualizador));

    // Any key not handled above is rejected by name through the grants' rejection text.
    respuesta.rechazar(Json(concesiones::texto_de_rechazo(clave)));
}

} // namespace quenlora::escritorio
