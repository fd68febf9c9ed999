#pragma once
// The in-memory application with the workspace's commands behind the bridge, its managed
// state, the main window at the interface's page, and its folders in a temporary folder; and
// the same with the web-panel double over TLS as its panel and a signed-in person.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "acceso/enlaces_estado.hpp"
#include "acceso/sesion_estado.hpp"
#include "apoyo/app_en_memoria.hpp"
#include "apoyo/carpeta_temporal.hpp"
#include "base/http.hpp"
#include "dobles/autoridad_de_prueba.hpp"
#include "dobles/servidor_de_prueba.hpp"
#include "espacio/catalogo.hpp"
#include "espacio/comandos_espacio.hpp"
#include "espacio/correo_estado.hpp"
#include "espacio/descargas_estado.hpp"
#include "espacio/portapapeles.hpp"
#include "espacio/productos_estado.hpp"
#include "nucleo/comandos.hpp"
#include "nucleo/error.hpp"

namespace quenlora::prueba {

inline EstadosGestionados estados_del_espacio() {
    EstadosGestionados e;
    e.gestionar(std::make_shared<Sesion>());
    e.gestionar(std::make_shared<Productos>());
    e.gestionar(std::make_shared<Pendiente>());
    e.gestionar(std::make_shared<CacheDelPortapapeles>());
    e.gestionar(std::make_shared<Monitor>());
    e.gestionar(std::make_shared<Descargas>());
    e.gestionar(std::make_shared<ListasPublicas>());
    return e;
}

struct ConEspacio {
    CarpetaTemporal carpeta;
    memoria::AplicacionEnMemoria app{carpeta.carpetas(), estados_del_espacio()};
    TablaDeComandos tabla{filas_del_espacio()};
    Productos& productos = *app.estado<Productos>();

    ConEspacio() {
        app.fijar_despachador([this](Llamada& ll) { return tabla.despachar(ll); });
        app.anadir_ventana("main");
    }

    // A product view as opening a product leaves it: a hidden child of the main window.
    std::shared_ptr<memoria::VistaWebEnMemoria> crear_vista_de(const std::string& clave) {
        DescripcionVista d;
        d.etiqueta = "producto-" + clave;
        d.direccion = "https://" + clave + ".quenlora.example/";
        if (!app.crear_vista(*app.ventana("main"), d)) return nullptr;
        auto vista = app.vista_en_memoria(d.etiqueta);
        (void)vista->ocultar();
        vista->bitacora().limpiar();
        return vista;
    }
};

inline Resultado error_interno(const std::string& texto) {
    return std::unexpected(serializar_error_app(ErrorApp::interno(texto)));
}

inline Resultado rechazo(const ErrorApp& e) {
    return std::unexpected(serializar_error_app(e));
}

inline RespuestaDePrueba con_cuerpo(int estado, std::string cuerpo) {
    RespuestaDePrueba r;
    r.estado = estado;
    r.cabeceras = {{"Content-Type", "application/json"}};
    r.cuerpo = std::move(cuerpo);
    return r;
}

// The workspace with the panel double as its web panel and Ana signed in.
struct ConPanel : ConEspacio {
    AutoridadDePrueba autoridad;
    ServidorDePrueba panel{autoridad};

    ConPanel() {
        OpcionesClienteHttp op;
        op.raices_pem = autoridad.certificado_pem();
        op.entorno = [](std::string_view) { return std::optional<std::string>(); };
        app.fijar_cliente_http(ClienteHttp::crear(op).value());
        app.sistema_en_memoria().fijar_variable("QUENLORA_PANEL_URL", panel.origen());
        app.estado<Sesion>()->acceso.con([](std::optional<Acceso>& a) {
            a = Acceso{Persona{"ana@example.com", "Ana"}, "acceso-1",
                       RelojMonotono::Instante::max()};
        });
    }
};

} // namespace quenlora::prueba
