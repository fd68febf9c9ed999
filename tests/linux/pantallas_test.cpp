// The settings screen, the clipboard panel, the recent documents and the calculator window of the
// real interface, used with real clicks and keys in a whole start-up of the program, each
// checked by its effect outside the page: the settings file and the window, the desktop's
// clipboard, the Downloads folder, the calculator's stored tape. Run on a private X server
// (tests/con-pantalla.sh); the screenshots go to salida-pruebas/pantallas/.

#include "dobles/autoridad_de_prueba.hpp"
#include "dobles/servidor_de_prueba.hpp"
#include "espacio/descargas.hpp"
#include "espacio/productos_estado.hpp"
#include "manejo_de_pagina.hpp"
#include "plataforma/linux/credenciales_libsecret.hpp"

namespace quenlora::prueba {
namespace {

// The main window's page is up: its top bar answers.
constexpr std::string_view barra = "document.querySelector('header button[aria-haspopup=menu]')";

bool pagina_lista(AplicacionGtk& app) {
    return esperar_en_pagina(app, "main", std::string(barra));
}

std::optional<Json> ajustes_guardados(const Usuario& usuario) {
    auto texto = archivo::leer(*usuario.carpetas().configuracion / "ajustes.json");
    if (!texto) return std::nullopt;
    auto valor = json::leer(*texto);
    return valor ? std::optional<Json>(*valor) : std::nullopt;
}

TEST(PantallasGtk, LosAjustesElegidosConElRatonSeGuardanYSeAplicanALaVentana) {
    Usuario usuario;
    std::optional<Json> guardados;
    std::optional<std::string> tema;
    double zoom = 0;
    bool cerrado = false;
    std::size_t colores = 0;
    const int codigo = usuario.arrancar(recursos::tabla_de_la_interfaz(), [&](AplicacionGtk& app) {
        ASSERT_TRUE(pagina_lista(app));
        // The person icon, then the settings entry of its menu.
        ASSERT_TRUE(pulsar(app, "main", std::string(barra)));
        ASSERT_TRUE(esperar_en_pagina(app, "main", "document.querySelector('[role=menuitem]')"));
        ASSERT_TRUE(pulsar(app, "main", "document.querySelector('[role=menuitem]')"));
        ASSERT_TRUE(esperar_en_pagina(app, "main", "document.querySelector('[role=dialog]')"));
        // The groups in order: theme, product zoom, interface zoom.
        const std::string grupos = "document.querySelectorAll('[role=dialog] [role=radiogroup]')";
        ASSERT_TRUE(pulsar(app, "main", grupos + "[0].querySelectorAll('[role=radio]')[2]"));
        ASSERT_TRUE(pulsar(app, "main", grupos + "[2].querySelector('[role=radio]:last-child')"));
        esperar_que([&] {
            guardados = ajustes_guardados(usuario);
            return guardados && guardados->value("tema", "") == "oscuro" &&
                   guardados->value("zoomUi", 0.0) == 1.25;
        });
        esperar_que([&] {
            tema = app.en_hilo_principal_y_esperar([&] {
                          auto v = app.ventana_gtk("main");
                          return v ? v->tema() : std::nullopt;
                      })
                       .value_or(std::nullopt);
            zoom = app.en_hilo_principal_y_esperar([&] {
                          auto v = app.vista_gtk("main");
                          return v ? webkit_web_view_get_zoom_level(v->widget()) : 0.0;
                      })
                       .value_or(0.0);
            return tema == "dark" && zoom == 1.25;
        });
        colores = captura_de_pantalla(app, "ajustes.png");
        ASSERT_TRUE(teclas({"Escape"}));
        cerrado = esperar_en_pagina(app, "main", "!document.querySelector('[role=dialog]')");
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    ASSERT_TRUE(guardados);
    EXPECT_EQ(guardados->value("tema", ""), "oscuro");
    EXPECT_EQ(guardados->value("zoomUi", 0.0), 1.25);
    EXPECT_EQ(tema, "dark");
    EXPECT_EQ(zoom, 1.25);
    EXPECT_TRUE(cerrado) << "Escape no cerró los ajustes";
    EXPECT_GE(colores, colores_de_una_pagina) << "la captura está en blanco";
}

TEST(PantallasGtk, ElPanelDelPortapapelesRecogeLoCopiadoYLoDevuelveAlPortapapeles) {
    Usuario usuario;
    bool recogidos = false;
    std::optional<std::string> devuelto;
    const int codigo = usuario.arrancar(recursos::tabla_de_la_interfaz(), [&](AplicacionGtk& app) {
        ASSERT_TRUE(pagina_lista(app));
        auto copiar_fuera = [&](const char* texto) {
            app.en_hilo_principal_y_esperar([&] {
                gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), texto, -1);
            });
        };
        const std::string panel = "document.querySelector('aside')";
        ASSERT_TRUE(pulsar(app, "main", panel + ".querySelector('button[aria-pressed]')"));
        copiar_fuera("factura 2026-0042");
        ASSERT_TRUE(
            esperar_en_pagina(app, "main", panel + ".innerText.includes('factura 2026-0042')"));
        copiar_fuera("cliente: Ferretería Puig");
        recogidos =
            esperar_en_pagina(app, "main", panel + ".innerText.includes('Ferretería Puig')");
        captura_de_pantalla(app, "portapapeles.png");
        // The newest is first: the copy button of the second card puts the invoice back.
        const std::string copiar = panel + ".querySelectorAll('li button')";
        ASSERT_TRUE(esperar_en_pagina(app, "main", copiar + ".length >= 6"));
        ASSERT_TRUE(pulsar(app, "main", copiar + "[4]"));
        esperar_que([&] {
            devuelto = texto_del_portapapeles(app);
            return devuelto == "factura 2026-0042";
        });
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(recogidos);
    EXPECT_EQ(devuelto, "factura 2026-0042");
}

TEST(PantallasGtk, LaCalculadoraCuentaConClicsYTeclasGuardaSuCintaYCopiaElResultado) {
    Usuario usuario;
    std::optional<Json> valor, cinta;
    std::optional<std::string> copiado;
    std::size_t colores = 0;
    const int codigo = usuario.arrancar(recursos::tabla_de_la_interfaz(), [&](AplicacionGtk& app) {
        ASSERT_TRUE(pagina_lista(app));
        // The calculator button of the side strip opens the calculator window.
        ASSERT_TRUE(pulsar(app, "main",
                           "document.querySelectorAll('aside button:not([aria-pressed])')[0]"));
        auto tecla = [](const char* t) {
            return std::string("document.querySelector('button[aria-label=\"") + t + "\"]')";
        };
        ASSERT_TRUE(esperar_en_pagina(app, "calculadora", tecla("=")));
        for (const char* t : {"2", "+", "3", "*", "4", "="})
            ASSERT_TRUE(pulsar(app, "calculadora", tecla(t)));
        const std::string pantalla = "document.querySelector('[data-valor]').textContent";
        // The tape is written after the page has drawn the result: wait for it, not only the
        // display, before the keys go in, and again before reading it at the end.
        const std::string cinta_js =
            "JSON.parse(localStorage.getItem('qrl.calculadora.cinta') || '[]').map((e) => e.valor)";
        ASSERT_TRUE(esperar_en_pagina(app, "calculadora",
                                      pantalla + " === '14' && " + cinta_js + "[0] === 14"));
        // The pointer stays over the calculator: its keys go there.
        ASSERT_TRUE(teclas({"Escape", "7", "asterisk", "6", "Return"}));
        esperar_que([&] {
            valor = en_pagina(app, "calculadora", "return " + pantalla + ";");
            return valor == Json("42");
        });
        esperar_que([&] {
            cinta = en_pagina(app, "calculadora", "return " + cinta_js + ";");
            return cinta == Json::parse("[42, 14]");
        });
        ASSERT_TRUE(pulsar(app, "calculadora", "document.querySelector('[role=status] + button')"));
        esperar_que([&] {
            copiado = texto_del_portapapeles(app);
            return copiado == "42";
        });
        colores = captura_de_pantalla(app, "calculadora.png");
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(valor, Json("42"));
    EXPECT_EQ(cinta, Json::parse("[42, 14]"));
    EXPECT_EQ(copiado, "42");
    EXPECT_GE(colores, colores_de_una_pagina) << "la captura está en blanco";
}

TEST(PantallasGtk, UnaDescargaSeAvisaYSeVeEnLosDocumentosRecientes) {
    // A new account: no Downloads folder yet.
    Usuario usuario;
    AutoridadDePrueba autoridad;
    ServidorDePrueba servidor(autoridad);
    RespuestaDePrueba informe;
    informe.cabeceras = {{"Content-Type", "application/pdf"},
                         {"Content-Disposition", "attachment; filename=\"informe-marzo.pdf\""}};
    informe.cuerpo = "%PDF-1.4 marzo";
    servidor.responder("GET", "/informe", informe);
    bool listado = false;
    const int codigo = usuario.arrancar(recursos::tabla_de_la_interfaz(), [&](AplicacionGtk& app) {
        ASSERT_TRUE(pagina_lista(app));
        app.estado<Productos>()->vistas.con([](EstadoDeVistas& v) { v.hosts = {"127.0.0.1"}; });
        // The double's certificate comes from the test's own authority.
        app.en_hilo_principal_y_esperar([&] {
            webkit_website_data_manager_set_tls_errors_policy(
                webkit_web_context_get_website_data_manager(app.perfil().contexto()),
                WEBKIT_TLS_ERRORS_POLICY_IGNORE);
        });
        DescripcionVista d;
        d.etiqueta = "producto-informes";
        d.direccion = servidor.origen() + "/informe";
        d.ancho = 10;
        d.alto = 10;
        d.al_descargar = [&app](EventoDescarga& e) { return gestionar_descarga(app, e); };
        ASSERT_TRUE(app.crear_vista(*app.ventana("main"), std::move(d)).has_value());
        // The top bar's notice names the file.
        ASSERT_TRUE(esperar_en_pagina(app, "main",
                                      "document.querySelector('header "
                                      "[role=status]')?.innerText.includes('informe-marzo.pdf')"));
        // Ctrl+K, then the palette's last entry while signed out: the recent documents.
        ASSERT_TRUE(pulsar(app, "main", "document.querySelector('header [role=status] span')"));
        ASSERT_TRUE(teclas({"ctrl+k"}));
        const std::string opciones = "document.querySelectorAll('[role=listbox] [role=option]')";
        ASSERT_TRUE(esperar_en_pagina(app, "main", opciones + ".length > 0"));
        ASSERT_TRUE(pulsar(app, "main", opciones + "[" + opciones + ".length - 1]"));
        listado = esperar_en_pagina(
            app, "main",
            "document.querySelector('[role=dialog] ul')?.innerText.includes('informe-marzo.pdf')");
        captura_de_pantalla(app, "documentos-recientes.png");
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(listado) << "la descarga no está en los documentos recientes";
    auto bajado = archivo::leer(usuario.home() / "Downloads" / "informe-marzo.pdf");
    EXPECT_EQ(bajado, std::string("%PDF-1.4 marzo"));
}

TEST(PantallasGtk, SinLlaveroElArranqueDaLaBienvenidaConLaCausaYNoElBloqueo) {
    // The session bus of these tests has no Secret Service: nothing stored can be read, so
    // there is no session to guard; the welcome screen says why signing in cannot last, and the
    // log says which store failed and how.
    Usuario usuario;
    usuario.fijar_variable("LANG", "es_ES.UTF-8");
    usuario.fijar_variable("LANGUAGE", "es");
    std::optional<Json> pantalla;
    std::size_t colores = 0;
    const int codigo = usuario.arrancar(recursos::tabla_de_la_interfaz(), [&](AplicacionGtk& app) {
        ASSERT_TRUE(pagina_lista(app));
        ASSERT_TRUE(esperar_en_pagina(app, "main", "document.querySelector('main h1')"));
        ASSERT_TRUE(esperar_en_pagina(app, "main", "document.querySelector('[role=alert]')"));
        pantalla = en_pagina(app, "main",
                             "return {titulo: document.querySelector('main h1').innerText.trim(),"
                             " error: document.querySelector('[role=alert]').innerText.trim()};");
        colores = captura_de_pantalla(app, "sin-llavero.png");
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    ASSERT_TRUE(pantalla);
    EXPECT_EQ(pantalla->value("titulo", ""), "Todo tu negocio, en un solo sitio");
    EXPECT_EQ(pantalla->value("error", ""),
              "No se puede entrar: ningún llavero responde en este escritorio. Quenlora guarda "
              "tu sesión en el llavero del sistema; pon en marcha GNOME Keyring (u otro servicio "
              "de secretos) y vuelve a intentarlo.");
    EXPECT_GE(colores, colores_de_una_pagina) << "la captura está en blanco";
    EXPECT_NE(usuario.registro().find("[sesion] sesion_actual: error interno: llavero: " +
                                      std::string(sin_almacen) + ": "),
              std::string::npos)
        << usuario.registro();
}

} // namespace
} // namespace quenlora::prueba
