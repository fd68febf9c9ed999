// The shell's plugin commands, called as the interface's pages call them: through the bridge,
// from the main window's page and from the calculator's.

#include "nucleo/complementos.hpp"

#include <gtest/gtest.h>

#include "apoyo/app_en_memoria.hpp"
#include "contexto/configuracion.hpp"
#include "nucleo/comandos.hpp"
#include "plataforma/memoria/aplicacion.hpp"

namespace quenlora {
namespace {

using memoria::AplicacionEnMemoria;

// Builds a main window and a calculator window whose page carries the calculator query, and routes
// every bridge call through a table of the plugin rows. The dispatcher captures this, so the
// struct must not be copied or moved once built.
struct ConComplementos {
    TablaDeComandos tabla{filas_de_complementos()};
    AplicacionEnMemoria app;
    ConComplementos() {
        app.anadir_ventana("main");
        DescripcionVentana d;
        d.etiqueta = "calculadora";
        d.pagina = "index.html?utilidad=calculadora";
        EXPECT_TRUE(app.crear_ventana(d));
        app.fijar_despachador([this](Llamada& ll) { return tabla.despachar(ll); });
    }
    // Calls a command as the page of the named view would, and defaults to the main window's page.
    Resultado invocar(const std::string& comando, Json argumentos = Json::object(),
                      const std::string& vista = "main") {
        return prueba::invocar(app, comando, std::move(argumentos), vista);
    }
};

// A rejection carries its text as a JSON string.
Resultado rechazo(std::string_view texto) {
    return std::unexpected(Json(texto));
}

// Listening is per page: the calculator's page does not hear the main page's event, and unlisten
// with the same id removes it. Malformed calls are rejected in the bridge's argument-error
// wording.
TEST(Complementos, UnaPaginaEscuchaYDejaDeEscucharPorSuNumero) {
    ConComplementos c;
    auto& documento = c.app.vista("main")->documento();
    EXPECT_EQ(c.invocar("plugin:event|listen", {{"evento", "deep-link://new-url"}, {"id", 7}}),
              Resultado(Json(nullptr)));
    EXPECT_TRUE(documento.escucha("deep-link://new-url"));
    EXPECT_FALSE(c.app.vista("calculadora")->documento().escucha("deep-link://new-url"));
    EXPECT_EQ(c.invocar("plugin:event|unlisten", {{"evento", "deep-link://new-url"}, {"id", 7}}),
              Resultado(Json(nullptr)));
    EXPECT_FALSE(documento.escucha("deep-link://new-url"));

    const std::string listen = "plugin:event|listen";
    const std::pair<Json, std::string> malas[] = {
        {Json::array(), "command " + listen + " missing required key evento"},
        {{{"id", 1}}, "command " + listen + " missing required key evento"},
        {{{"evento", ""}, {"id", 1}}, "nombre de evento no válido"},
        {{{"evento", "con espacio"}, {"id", 1}}, "nombre de evento no válido"},
        {{{"evento", "x"}, {"id", -1}},
         "invalid args `id` for command `" + listen +
             "`: invalid value: integer `-1`, expected u64"},
        {{{"evento", "x"}, {"id", "1"}},
         "invalid args `id` for command `" + listen + "`: invalid type: a string, expected u64"},
    };
    // No rejected call may register anything, which the final count of zero listeners checks.
    for (const auto& [argumentos, texto] : malas)
        EXPECT_EQ(c.invocar(listen, argumentos), rechazo(texto)) << argumentos.dump();
    EXPECT_EQ(documento.oyentes(), 0u);
}

// set_theme accepts dark, light, or null to clear, and acts on the window of the calling page. An
// unknown variant is rejected without touching the theme.
TEST(Complementos, ElTemaYElOcultarActuanSobreLaVentanaDeLaPagina) {
    ConComplementos c;
    auto principal = c.app.ventana_en_memoria("main");
    auto calculadora = c.app.ventana_en_memoria("calculadora");
    EXPECT_EQ(c.invocar("plugin:window|set_theme", {{"tema", "dark"}}), Resultado(Json(nullptr)));
    EXPECT_EQ(principal->tema(), "dark");
    EXPECT_EQ(c.invocar("plugin:window|set_theme", {{"tema", nullptr}}), Resultado(Json(nullptr)));
    EXPECT_EQ(principal->tema(), std::nullopt);
    EXPECT_EQ(c.invocar("plugin:window|set_theme", {{"tema", "light"}}, "calculadora"),
              Resultado(Json(nullptr)));
    EXPECT_EQ(calculadora->tema(), "light");
    EXPECT_EQ(c.invocar("plugin:window|set_theme", {{"tema", "azul"}}),
              rechazo("invalid args `tema` for command `plugin:window|set_theme`: unknown "
                      "variant `azul`, expected `dark` or `light`"));
    EXPECT_EQ(principal->tema(), std::nullopt);

    // Only the calculator hides its own window.
    EXPECT_EQ(c.invocar("plugin:window|hide", Json::object(), "calculadora"),
              Resultado(Json(nullptr)));
    EXPECT_FALSE(calculadora->visible());
    EXPECT_TRUE(principal->visible());
    // A failure of the window's ocultar operation comes back as the rejection text.
    calculadora->fallos().fallar("ocultar", "el gestor de ventanas no responde");
    EXPECT_EQ(c.invocar("plugin:window|hide", Json::object(), "calculadora"),
              rechazo("el gestor de ventanas no responde"));
}

// Zoom applies to the calling view. A factor sent as a string is rejected, and the earlier factor
// stays.
TEST(Complementos, ElZoomEsElDeLaVistaQueLlama) {
    ConComplementos c;
    auto vista = c.app.vista_en_memoria("main");
    EXPECT_EQ(c.invocar("plugin:webview|set_webview_zoom", {{"factor", 1.5}}),
              Resultado(Json(nullptr)));
    EXPECT_EQ(vista->zoom(), 1.5);
    EXPECT_EQ(c.invocar("plugin:webview|set_webview_zoom", {{"factor", "1.5"}}),
              rechazo("invalid args `factor` for command `plugin:webview|set_webview_zoom`: "
                      "invalid type: a string, expected f64"));
    EXPECT_EQ(vista->zoom(), 1.5);
}

// Web and mail addresses are opened, a file address is refused before it reaches the opener, and
// reveal_item_in_dir passes its path through. The opener's log lists only the accepted calls, in
// order.
TEST(Complementos, ElAbridorSoloAbreDireccionesWebCorreoYTelefono) {
    ConComplementos c;
    auto& abridor = c.app.abridor_en_memoria();
    for (const char* url : {"https://quenlora.example/ayuda", "mailto:ana@example.com"})
        EXPECT_EQ(c.invocar("plugin:opener|open_url", {{"url", url}}), Resultado(Json(nullptr)));
    EXPECT_EQ(c.invocar("plugin:opener|open_url", {{"url", "file:///etc/passwd"}}),
              rechazo("Not allowed to open url file:///etc/passwd"));
    EXPECT_EQ(c.invocar("plugin:opener|reveal_item_in_dir", {{"path", "/tmp/factura.pdf"}}),
              Resultado(Json(nullptr)));
    EXPECT_EQ(abridor.bitacora().operaciones(),
              (std::vector<std::string>{"abrir_direccion https://quenlora.example/ayuda",
                                        "abrir_direccion mailto:ana@example.com",
                                        "mostrar_en_carpeta /tmp/factura.pdf"}));
    // A failure inside the opener comes back as the rejection text.
    abridor.fallos().fallar("abrir_direccion", "sin navegador");
    EXPECT_EQ(c.invocar("plugin:opener|open_url", {{"url", "https://quenlora.example/"}}),
              rechazo("sin navegador"));
}

// The name is fixed, and version and architecture come from the build configuration, while the os
// values come from the platform data set here. locale is null until the platform reports
// languages, and then it is the first one.
TEST(Complementos, LosDatosDelSistemaYDeLaAplicacionVienenDeLaPlataforma) {
    ConComplementos c;
    c.app.sistema_en_memoria().fijar_datos({"windows", "windows", "exe", "10.0.22631"});
    const std::pair<std::string, Json> casos[] = {
        {"plugin:app|name", "Quenlora"},
        {"plugin:app|version", Json(configuracion::version)},
        {"plugin:os|arch", Json(configuracion::arquitectura)},
        {"plugin:os|exe_extension", "exe"},
        {"plugin:os|family", "windows"},
        {"plugin:os|os_type", "windows"},
        {"plugin:os|platform", "windows"},
        {"plugin:os|version", "10.0.22631"},
        {"plugin:os|locale", nullptr},
    };
    for (const auto& [clave, valor] : casos)
        EXPECT_EQ(c.invocar(clave), Resultado(valor)) << clave;
    c.app.sistema_en_memoria().fijar_idiomas({"ca-ES", "es"});
    EXPECT_EQ(c.invocar("plugin:os|locale"), Resultado(Json("ca-ES")));
}

// restart is only requested of the platform, which counts one restart, and the call answers null.
TEST(Complementos, ReiniciarSePide) {
    ConComplementos c;
    EXPECT_EQ(c.invocar("plugin:process|restart"), Resultado(Json(nullptr)));
    EXPECT_EQ(c.app.reinicios(), 1);
}

} // namespace
} // namespace quenlora
