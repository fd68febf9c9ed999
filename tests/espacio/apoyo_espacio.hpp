#pragma once
// The in-memory application with the workspace's commands behind the bridge, its managed
// state, and the main window at the interface's page.

#include <memory>
#include <string>

#include "apoyo/app_en_memoria.hpp"
#include "espacio/catalogo.hpp"
#include "espacio/comandos_espacio.hpp"
#include "espacio/descargas_estado.hpp"
#include "espacio/portapapeles.hpp"
#include "espacio/productos_estado.hpp"
#include "nucleo/comandos.hpp"
#include "nucleo/error.hpp"

namespace quenlora::prueba {

struct ConEspacio {
    memoria::AplicacionEnMemoria app{{}, [] {
                                         EstadosGestionados e;
                                         e.gestionar(std::make_shared<Productos>());
                                         e.gestionar(std::make_shared<CacheDelPortapapeles>());
                                         e.gestionar(std::make_shared<Descargas>());
                                         e.gestionar(std::make_shared<ListasPublicas>());
                                         return e;
                                     }()};
    TablaDeComandos tabla{filas_del_espacio()};

    ConEspacio() {
        app.fijar_despachador([this](Llamada& ll) { return tabla.despachar(ll); });
        app.anadir_ventana("main");
    }
};

inline Resultado error_interno(const std::string& texto) {
    return std::unexpected(serializar_error_app(ErrorApp::interno(texto)));
}

} // namespace quenlora::prueba
