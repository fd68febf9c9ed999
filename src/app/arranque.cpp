#include "app/arranque.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "acceso/enlaces_estado.hpp"
#include "acceso/reentrada_estado.hpp"
#include "acceso/sesion.hpp"
#include "acceso/sesion_estado.hpp"
#include "app/comandos.hpp"
#include "base/archivo.hpp"
#include "base/ascii.hpp"
#include "base/hilo.hpp"
#include "base/url.hpp"
#include "caja/ajustes_caja.hpp"
#include "caja/comandos_caja.hpp"
#include "contexto/configuracion.hpp"
#include "espacio/catalogo.hpp"
#include "espacio/correo_estado.hpp"
#include "espacio/descargas_estado.hpp"
#include "espacio/navegacion.hpp"
#include "espacio/portapapeles.hpp"
#include "espacio/productos.hpp"
#include "espacio/productos_estado.hpp"
#include "nucleo/vista.hpp"

namespace quenlora {

EstadosGestionados estados_iniciales() {
    EstadosGestionados estados;
    estados.gestionar(std::make_shared<Sesion>());
    estados.gestionar(std::make_shared<Productos>());
    estados.gestionar(std::make_shared<Pendiente>());
    estados.gestionar(std::make_shared<AvisoDeSesion>());
    estados.gestionar(std::make_shared<HashPendiente>());
    estados.gestionar(std::make_shared<Descargas>());
    estados.gestionar(std::make_shared<CacheDelPortapapeles>());
    estados.gestionar(std::make_shared<CerrojoCaja>());
    estados.gestionar(std::make_shared<TurnosDeImpresora>());
    estados.gestionar(std::make_shared<ReentradasRecientes>());
    estados.gestionar(std::make_shared<AperturasRecientes>());
    estados.gestionar(std::make_shared<ListasPublicas>());
    return estados;
}

void preparar_app(Aplicacion& app, const ServiciosDeArranque& servicios) {
    // First, while the web process starts: the page's first command asks who is signed in.
    if (servicios.adelantar_sesion) servicios.adelantar_sesion(app);

    // A write that was killed leaves its temporary file beside the file it meant to replace.
    for (const auto* carpeta : {&app.carpetas().configuracion, &app.carpetas().registros})
        if (*carpeta) (void)archivo::quitar_temporales_abandonados(**carpeta);

    auto idiomas = app.sistema().idiomas_preferidos();
    std::optional<std::string_view> idioma;
    if (!idiomas.empty()) idioma = idiomas.front();
    Json tabla = cargar_traducciones(idioma, servicios.tablas);

    bool bandeja_creada = crear_bandeja(app, tabla).has_value();

    if (auto principal = app.ventana(configuracion::etiqueta_principal)) {
        EstadoDeCierre estado{&app, principal, bandeja_creada};
        principal->al_evento(
            [estado](EventoVentana& evento) { atender_cierre_principal(estado, evento); });
    }

    // The session says when it was emptied; the workspace forgets the person's products and,
    // after a sign-out by the person, the mail task looks again at once.
    app.escuchar(std::string(anuncio_sesion_cerrada), [&app](const Json& por_la_persona) {
        if (auto productos = app.estado<Productos>()) limpiar_tras_cerrar_sesion(app, *productos);
        if (por_la_persona == Json(true))
            if (auto monitor = app.estado<Monitor>()) monitor->aviso.despertar();
    });

    // The interface's page that comes back after its web process ended starts at its home
    // route, with no product over it, and numbers its requests afresh.
    app.escuchar(std::string(anuncio_interfaz_interrumpida), [&app](const Json& carga) {
        auto productos = app.estado<Productos>();
        if (!productos || !carga.is_object()) return;
        const auto documento = carga.find("documento");
        if (carga.value("etiqueta", "") != configuracion::etiqueta_principal ||
            documento == carga.end() || !documento->is_number_unsigned())
            return;
        al_interrumpirse_la_interfaz(app, *productos, documento->get<std::uint64_t>());
    });

    // A Monitor registered before stays; the new one is dropped.
    app.estados().gestionar(std::make_shared<Monitor>());

    if (servicios.vigilar_correo)
        app.tiempo_de_ejecucion().en_hilo_propio(
            "correo", [&app, vigilar = servicios.vigilar_correo] { vigilar(app); });

    if (servicios.atender_enlaces_recibidos) {
        app.escuchar("deep-link://new-url", [&app, atender = servicios.atender_enlaces_recibidos](
                                                const Json& carga) { atender(app, carga); });
        // The desktop starts a closed program with the link the person clicked: it goes the
        // way a link handed over by a later start goes, so it waits as the pending link until
        // the interface, once someone is signed in, opens it.
        if (auto enlace = enlace_de_la_linea(app.sistema().argumentos_del_proceso()))
            app.anunciar("deep-link://new-url", Json::array({*enlace}));
    }
}

std::optional<std::string> enlace_de_la_app(std::string_view argumento) {
    // The address parser itself drops blanks and control characters around an address; the
    // trimmed text is what is handed over, and only when the whole of it parses.
    argumento = ascii::recortar(argumento, ascii::es_control_o_espacio);
    auto direccion = url::analizar(argumento);
    if (!direccion || direccion->esquema() != configuracion::esquema_de_enlaces)
        return std::nullopt;
    return std::string(argumento);
}

std::optional<std::string> enlace_de_la_linea(const std::vector<std::string>& argumentos) {
    if (argumentos.size() != 2) return std::nullopt;
    return enlace_de_la_app(argumentos[1]);
}

void atender_segunda_instancia(Aplicacion& app, const std::vector<std::string>& argumentos,
                               const std::string&) {
    if (auto enlace = enlace_de_la_linea(argumentos))
        app.anunciar("deep-link://new-url", Json::array({*enlace}));
    mostrar_ventana_principal(app);
}

int arrancar(Shell& shell, const ServiciosDeArranque& servicios, std::ostream& errores) {
    Montaje montaje;
    montaje.segunda_instancia = [](Aplicacion& app, std::vector<std::string> argumentos,
                                   std::string directorio) {
        atender_segunda_instancia(app, argumentos, directorio);
    };
    montaje.estados = estados_iniciales();
    montaje.preparar = [servicios](Aplicacion& app) { preparar_app(app, servicios); };
    montaje.despachar = despachar_comando;

    std::optional<std::string> fallo;
    auto hilo = ejecutar_en_hilo_con_pila("contexto", pila_de_8_mib, [&] {
        try {
            if (auto hecho = shell.construir_contexto(); !hecho) fallo = hecho.error();
        } catch (const std::exception& e) {
            fallo = e.what();
        } catch (...) {
            fallo = "fallo desconocido";
        }
    });
    if (!hilo) {
        errores << "unable to create thread with 8MiB stack: " << hilo.error() << '\n';
        return 101;
    }
    if (fallo) {
        errores << "the generated context panicked during creation: " << *fallo << '\n';
        return 101;
    }

    auto construida = shell.construir(std::move(montaje));
    if (!construida) {
        errores << "error al arrancar Quenlora: " << construida.error() << '\n';
        return 101;
    }
    if (*construida == Construccion::segunda_instancia) return 0;

    auto codigo = shell.ejecutar();
    if (!codigo) {
        errores << "Failed to setup app: " << codigo.error() << '\n';
        return 101;
    }
    return *codigo;
}

void principal(Shell& shell) {
    int codigo = arrancar(shell, servicios_del_programa(), std::cerr);
    std::fflush(nullptr);
    // Runtime threads may still be running: no static destructors.
    std::_Exit(codigo);
}

} // namespace quenlora
