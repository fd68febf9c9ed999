// The program's product views and command bridge measured on the real Linux back end: a whole
// start-up of the program (shell, managed state, grants, dispatcher, WebKitGTK views in a real
// window), its main view showing a page that calls the program as the interface does. The
// person is signed in and their products listed as after a sign-in; the panel and the
// product's site are local TLS servers (sitios_banco.hpp). Prints "name value" lines.
//
//   banco_vistas apertura <times>     opening a product; memory with four product views
//   banco_vistas ciclos <times>       open/close cycles and the memory after them
//   banco_vistas puente <times>       round trips of a synchronous command, one after another
//   banco_vistas carga <s> <per s>    calls at a steady rate, every answer counted
//
// Run it on a display with a session bus (tests/con-pantalla.sh).

#include <sstream>

#include "acceso/sesion_estado.hpp"
#include "app/arranque.hpp"
#include "espacio/productos_estado.hpp"
#include "pagina_banco.hpp"
#include "plataforma/linux/aplicacion_gtk.hpp"
#include "plataforma/linux/shell_gtk.hpp"
#include "sitios_banco.hpp"

namespace quenlora::recursos {
const Tabla& tabla_del_banco();
} // namespace quenlora::recursos

namespace {

using namespace quenlora;
using namespace quenlora::banco;
using escritorio::AplicacionGtk;

// The person signed in and their products listed, as a sign-in and the product list leave them.
void preparar_sesion(Aplicacion& app, const Sitios& sitios) {
    app.estado<Sesion>()->acceso.con([](std::optional<Acceso>& a) {
        a = Acceso{Persona{"ana@example.com", "Ana"}, "acceso-banco",
                   RelojMonotono::Instante::max()};
    });
    auto productos = app.estado<Productos>();
    productos->lista.con([&](std::vector<Producto>& lista) {
        lista.clear();
        for (const auto& clave : claves)
            lista.push_back({clave, "Producto " + clave, sitios.producto(clave), {}, {}});
    });
    productos->fijar_hosts_permitidos({"127.0.0.1"});
}

// Product views opened and closed by the page, through `abrir_producto` and
// `cerrar_producto`: ready when the page hears "producto-listo".
Aperturas por_la_pagina(Pagina& pagina) {
    return {[&pagina](const std::string& clave) {
                const Json r = pagina.paso("abrir", "'" + clave + "'");
                if (!r.is_number()) fallar(r.dump());
                return r.get<double>();
            },
            [&pagina] {
                if (const Json r = pagina.paso("cerrar"); !r.is_null()) fallar(r.dump());
            }};
}

} // namespace

int main(int argc, char** argv) {
    const auto encargo = banco::empezar_medida(argc, argv);
    if (!encargo) return encargo.error();
    const auto& [modo, veces, por_segundo] = *encargo;
    Sitios sitios;
    setenv("QUENLORA_PANEL_URL", sitios.panel().c_str(), 1);

    escritorio::ShellGtk shell(
        {&recursos::tabla_del_banco(), {"quenlora"}, "/", entorno_del_proceso(), {}});
    ServiciosDeArranque servicios = servicios_del_programa();
    // The measurement takes the place of the unread-mail task, which starts once the set-up
    // step is done.
    bool conocido = true;
    servicios.vigilar_correo = [&](Aplicacion& base) {
        auto& app = dynamic_cast<AplicacionGtk&>(base);
        preparar_sesion(app, sitios);
        EnPrincipal en_principal = [&app](const std::function<void()>& f) {
            (void)app.en_hilo_principal_y_esperar([&f] {
                f();
                return true;
            });
        };
        WebKitWebView* principal = nullptr;
        en_principal([&] { principal = app.vista_gtk("main")->widget(); });
        {
            Pagina pagina(principal, en_principal);
            if (!pagina.lista()) fallar("la página no llegó a estar lista");
            conocido = medir(modo, veces, por_segundo, pagina, en_principal, por_la_pagina(pagina));
        }
        app.salir(conocido ? 0 : 2);
    };
    std::ostringstream errores;
    const int codigo = arrancar(shell, servicios, errores);
    std::cerr << errores.str();
    return codigo;
}
