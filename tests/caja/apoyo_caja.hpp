#pragma once
// The in-memory application with the till's commands behind the bridge, a settings folder of its
// own, the main window at the interface's page and the invoicing product's till page in a
// product view of the main window.

#include <memory>
#include <string>

#include "apoyo/app_en_memoria.hpp"
#include "apoyo/carpeta_temporal.hpp"
#include "base/archivo.hpp"
#include "caja/ajustes_caja.hpp"
#include "caja/comandos_caja.hpp"
#include "contexto/configuracion.hpp"
#include "nucleo/comandos.hpp"
#include "nucleo/error.hpp"

namespace quenlora::prueba {

inline const std::string pagina_de_caja =
    "https://" + std::string(configuracion::host_facturacion) + "/tpv";
inline constexpr const char* vista_de_caja = "producto-facturacion";

struct ConCaja {
    CarpetaTemporal carpeta;
    memoria::AplicacionEnMemoria app{carpeta.carpetas(), [] {
                                         EstadosGestionados e;
                                         e.gestionar(std::make_shared<CerrojoCaja>());
                                         e.gestionar(std::make_shared<TurnosDeImpresora>());
                                         return e;
                                     }()};
    TablaDeComandos tabla{filas_de_caja()};
    std::shared_ptr<memoria::VentanaEnMemoria> principal;

    ConCaja() {
        app.fijar_despachador([this](Llamada& ll) { return tabla.despachar(ll); });
        principal = app.anadir_ventana("main");
        DescripcionVista d;
        d.etiqueta = vista_de_caja;
        d.direccion = pagina_de_caja;
        if (!app.crear_vista(*principal, d)) std::abort();
    }

    // A call from the till page.
    Resultado caja(const std::string& comando, Json argumentos = Json::object()) {
        return invocar(app, comando, std::move(argumentos), vista_de_caja);
    }
    std::filesystem::path archivo_caja() const {
        return *carpeta.carpetas().configuracion / "caja.json";
    }
    std::string leer_caja() const { return archivo::leer(archivo_caja()).value_or("<ninguno>"); }
    void escribir_caja(const std::string& texto) const {
        (void)archivo::crear_carpetas(archivo_caja().parent_path());
        (void)archivo::escribir_atomico(archivo_caja(), texto);
    }
};

inline Resultado texto(const std::string& t) {
    return std::unexpected(Json(t));
}
inline Resultado error_app(const ErrorApp& e) {
    return std::unexpected(serializar_error_app(e));
}
inline const Resultado nulo = Resultado(Json(nullptr));

} // namespace quenlora::prueba
