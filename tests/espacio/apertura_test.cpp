/*
 * Exercises opening a product in its own web view, end to end through the bridge, against the
 * web-panel double over TLS. ConProductos adds two products and a standing ticket answer to the
 * signed-in workspace, and ConTicketRechazado also stores a refresh token and queues 401 answers
 * for the first tickets. The expectations show that queued answers are used before the standing
 * one. A new view enters with a ticket URL and stays hidden until its page finishes loading.
 * Clocks are in-memory, so every timer case advances them by hand and then runs what has fallen
 * due.
 */
#include "espacio/apertura.hpp"

#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include "contexto/configuracion.hpp"

#include "acceso/llavero.hpp"
#include "acceso/reentrada_estado.hpp"
#include "apoyo/app_en_memoria.hpp"
#include "apoyo/carpeta_temporal.hpp"
#include "base/archivo.hpp"
#include "dobles/token_de_prueba.hpp"
#include "espacio/apoyo_espacio.hpp"
#include "espacio/navegacion.hpp"
#include "espacio/productos.hpp"
#include "espacio/scripts_de_producto.hpp"
#include "espacio/ultimo_producto.hpp"
#include "espacio/vista_interrumpida.hpp"

namespace quenlora {
namespace {

TEST(AgenteDeProducto, LimpiaLaBaseYLaVersionYAnadeElSufijo) {
    // Each row holds the webview's agent, the app version and the full string expected. A base of
    // only blanks and controls leaves no leading space, while " Base" keeps its leading space. The
    // "+" and "/" of 1.2.3+build/7 are dropped, and a 32-character version is cut to its first 24
    // characters.
    const struct {
        std::string agente, version, esperado;
    } casos[] = {
        {"Mozilla/5.0 (X11)", "1.2.3",
         "Mozilla/5.0 (X11) QuenloraApp/1.2.3 QuenloraPlat/escritorio"},
        {"  \t\x01\n\u00a0", "1.0", "QuenloraApp/1.0 QuenloraPlat/escritorio"},
        {"", "1.2.3+build/7", "QuenloraApp/1.2.3build7 QuenloraPlat/escritorio"},
        {" Base\x7f\u0085 ñ  \u3000", "v", " Base ñ QuenloraApp/v QuenloraPlat/escritorio"},
        {"a", "0123456789.0123456789-0123456789",
         "a QuenloraApp/0123456789.0123456789-01 "
         "QuenloraPlat/escritorio"},
    };
    // Streaming the raw agent makes a failing row name itself.
    for (const auto& c : casos)
        EXPECT_EQ(agente_de_producto(c.agente, c.version), c.esperado) << c.agente;
    // At most 400 characters of the base are kept, counted after the controls are dropped.
    const std::string larga = std::string(10, '\x02') + std::string(399, 'x') + "ñyz";
    // The 10 controls go first, leaving 399 x, ñ, y and z, which is 402 characters. Keeping 400
    // keeps ñ whole as one character and drops y and z.
    EXPECT_EQ(agente_de_producto(larga, "1"),
              std::string(399, 'x') + "ñ QuenloraApp/1 QuenloraPlat/escritorio");
}

// Values reach the scripts as quoted JSON string literals. The version is stripped of quotes, plus
// signs and parentheses rather than escaped, so the injected call cannot survive.
TEST(ScriptsDeProducto, LosValoresEntranComoLiteralesSinEscaparse) {
    const std::string caja = script_puente_caja("https://facturacion.example");
    EXPECT_NE(caja.find(R"("https://facturacion.example")"), std::string::npos);
    EXPECT_NE(caja.find(R"("/tpv/")"), std::string::npos);
    EXPECT_NE(caja.find(R"("__QUENLORA_INTERNO__")"), std::string::npos);
    // No '@'-marked placeholder may remain once the caja script is filled in.
    EXPECT_EQ(caja.find('@'), std::string::npos);
    const std::string armazon = crear_script_armazon("2.0.1\"+alert(1)+\"-beta");
    EXPECT_NE(armazon.find(R"("2.0.1alert1-beta")"), std::string::npos);
    EXPECT_EQ(armazon.find("alert(1)"), std::string::npos);
    EXPECT_EQ(armazon.find("@VERSION@"), std::string::npos);
}

using namespace std::chrono_literals;

// The panel double with CRM and tasks among Ana's products and a ticket ready.
struct ConProductos : prueba::ConPanel {
    ConProductos() {
        // Replaces the whole product list, so only these two keys are known to the workspace.
        productos.lista.con([](std::vector<Producto>& l) {
            l = {{"crm", "CRM", "https://crm.quenlora.example/app/", {}, {}},
                 {"tareas", "Tareas", "https://tareas.quenlora.example/", {}, {}}};
        });
        // A standing answer: every ticket request that has no queued answer gets t1.
        panel.responder("POST", "/api/oidc/ticket", prueba::con_cuerpo(200, R"({"ticket":"t1"})"));
    }
    Json args(const std::string& clave) {
        // The fields the interface page sends. The fractional y of 48.4 reaches the view as 48
        // (see the first-view test).
        return {{"clave", clave},
                {"zona", {{"x", 10}, {"y", 48.4}, {"ancho", 800}, {"alto", 600}}},
                {"oscuro", true},
                {"agente", "Mozilla/5.0"}};
    }
    std::future<Resultado> abrir(const std::string& clave) {
        // Invokes the command as if from the main window and returns without waiting, so callers
        // can overlap openings.
        return app.invocar("main", "abrir_producto", args(clave));
    }
    Resultado abrir_y_esperar(const std::string& clave) {
        auto f = abrir(clave);
        return prueba::obtener(f);
    }
    Resultado abrir_con_y_esperar(const Json& argumentos) {
        auto f = app.invocar("main", "abrir_producto", argumentos);
        return prueba::obtener(f);
    }
    // An opening that nobody clicked for: the cover asks again by itself.
    Resultado abrir_sola_y_esperar(const std::string& clave) {
        Json a = args(clave);
        // Marks the opening as asked for by the cover rather than by a click. The renewal-cap
        // tests depend on this difference.
        a["automatica"] = true;
        auto f = app.invocar("main", "abrir_producto", a);
        return prueba::obtener(f);
    }
};

TEST(AbrirProducto, UnaAperturaTardiaDeLaInterfazTerminadaNoMuestraNada) {
    ConProductos c;
    auto principal = c.app.vista("main");
    // The number of the main page's emitter identifies that page instance. The late request below
    // carries it to claim it came from the ended page.
    const std::uint64_t terminado = principal->documento().emisor().numero;
    Json primera = c.args("crm");
    // Sequence 1 is the first opening this page instance asks for.
    primera["secuencia"] = 1;
    // A brand-new view starts hidden, so the first opening reports false.
    EXPECT_EQ(c.abrir_con_y_esperar(primera), Resultado(false));
    auto vista = c.app.vista_en_memoria("producto-crm");
    vista->simular_carga(FaseDeCarga::terminada, "https://crm.quenlora.example/app/");
    ASSERT_TRUE(vista->visible());

    // The interface's web process ends; an opening its page had asked for runs only now.
    al_interrumpirse_la_interfaz(c.app, c.productos, terminado);
    ASSERT_FALSE(vista->visible());
    // Sequence 2 from the ended emitter, passed straight to abrir_producto rather than through the
    // bridge, imitates a request queued before the process ended.
    PeticionDeApertura tardia{
        "crm", Zona{0, 80, 800, 600}, false, "Mozilla/5.0", std::nullopt, 2, terminado};
    EXPECT_EQ(abrir_producto(c.app, *c.app.ventana("main"), *c.app.estado<Sesion>(), c.productos,
                             ganchos_de_navegacion(), tardia),
              (std::expected<bool, ErrorApp>(false)));
    EXPECT_FALSE(vista->visible());
    EXPECT_TRUE(c.productos.esta_oculto());

    // The page loaded again counts from 1, and its own opening shows the product at once.
    principal->documento().confirmar(principal->documento().direccion());
    EXPECT_EQ(c.abrir_con_y_esperar(primera), Resultado(true));
    EXPECT_TRUE(vista->visible());
    EXPECT_FALSE(c.productos.esta_oculto());
}

TEST(AbrirProducto, UnaVistaNuevaEntraConTicketOcultaYLaSiguienteVezSeMuestraAlMomento) {
    ConProductos c;
    // No view exists yet, so this opening asks the panel for a ticket and creates the view hidden.
    EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(false));
    auto vista = c.app.vista_en_memoria("producto-crm");
    ASSERT_TRUE(vista);
    const auto& d = vista->descripcion();
    // The entry goes through the panel's /app/entrar with ticket t1, and volver carries the
    // product's address percent-encoded.
    EXPECT_EQ(d.direccion,
              c.panel.origen() +
                  "/app/entrar?ticket=t1&volver=https%3A%2F%2Fcrm.quenlora.example%2Fapp%2F");
    EXPECT_EQ(d.agente_de_usuario, agente_de_producto("Mozilla/5.0", configuracion::version));
    EXPECT_EQ(d.fondo, fondo_oscuro);
    // Two start-up scripts are installed in every new product view.
    EXPECT_EQ(d.scripts_de_inicio.size(), 2u);
    EXPECT_EQ(std::tie(d.x, d.y, d.ancho, d.alto), std::make_tuple(10, 48, 800u, 600u));
    EXPECT_FALSE(vista->visible());
    // The product counts as active even while its view is still hidden.
    EXPECT_EQ(c.productos.producto_activo(), "crm");

    // Its page loads: shown and announced; the next opening shows it at once.
    vista->simular_carga(FaseDeCarga::terminada, "https://crm.quenlora.example/app/");
    EXPECT_TRUE(vista->visible());
    (void)vista->ocultar();
    vista->bitacora().limpiar();
    EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(true));
    EXPECT_TRUE(vista->visible());
    const auto ops = vista->bitacora().operaciones();
    // Showing an existing view ends by running the show script in it.
    EXPECT_EQ(ops.back(), "ejecutar_script " + std::string(script_al_mostrar));
    // The single panel request is the first view's ticket.
    EXPECT_EQ(c.panel.peticiones().size(), 1u) << "una vista existente no pide otro ticket";
}

TEST(AbrirProducto, UnUltimoProductoQueNoSePuedeGuardarSeDiceALaVentanaPrincipal) {
    ConProductos c;
    // A file where the configuration folder should be: every write there fails.
    const auto config = *c.app.carpetas().configuracion;
    ASSERT_TRUE(archivo::crear_carpetas(config.parent_path()));
    ASSERT_TRUE(archivo::escribir_atomico(config, "no soy carpeta"));
    // The failed save does not stop the opening: the view is still created.
    EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(false));
    EXPECT_TRUE(c.app.vista_en_memoria("producto-crm"));
    std::vector<memoria::Emision> avisos;
    for (auto& e : c.app.emisiones())
        if (e.evento == evento_guardado_fallido) avisos.push_back(e);
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].destino, "main");
    // Exactly one notice goes to the main window only, naming what could not be saved and that the
    // store is not read-only.
    EXPECT_EQ(json::compacto(avisos[0].carga), R"({"que":"ultimo-producto","soloLectura":false})");
}

TEST(AbrirProducto, LasDescargasDeLaVistaPasanPorLaPoliticaDeDescargas) {
    ConProductos c;
    prueba::CarpetaTemporal carpeta;
    // Points the system's downloads folder at the temporary folder so the destination can be
    // compared.
    c.app.sistema_en_memoria().fijar_descargas(carpeta.ruta());
    (void)c.abrir_y_esperar("crm");
    auto vista = c.app.vista_en_memoria("producto-crm");
    ASSERT_TRUE(vista);
    const auto& descargar = vista->descripcion().al_descargar;
    ASSERT_TRUE(descargar);

    EventoDescarga pedida{EventoDescarga::Fase::pedida, "https://crm.quenlora.example/f/1",
                          std::filesystem::path("informe.pdf"), false};
    // A file asked for from the product's own host is accepted and placed in the downloads folder
    // under its suggested name.
    EXPECT_TRUE(descargar(pedida));
    EXPECT_EQ(pedida.destino, carpeta.ruta() / "informe.pdf");
    EventoDescarga ajena{EventoDescarga::Fase::pedida, "https://ejemplo.net/informe.pdf",
                         std::filesystem::path("informe.pdf"), false};
    // The same file name from a foreign host is refused.
    EXPECT_FALSE(descargar(ajena));
}

TEST(AbrirProducto, UnaQuintaVistaCierraLaMasAntiguaYUnaClaveDesconocidaNoCambiaNada) {
    ConProductos c;
    for (std::string clave : {"a", "b", "c", "d"})
        c.crear_vista_de(clave);
    // Four open views listed oldest first, with "a" at the front.
    c.productos.vistas.con([](EstadoDeVistas& v) { v.abiertos = {"a", "b", "c", "d"}; });
    // A fifth view closes "a", the front of the list, and appends the new key at the back.
    EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(false));
    EXPECT_FALSE(c.app.vista("producto-a"));
    EXPECT_TRUE(c.app.vista("producto-b"));
    EXPECT_EQ(c.productos.vistas.copia().abiertos,
              (std::vector<std::string>{"b", "c", "d", "crm"}));
    // An unknown key fails with an internal error and leaves the active product as it was.
    EXPECT_EQ(c.abrir_y_esperar("nada"), prueba::error_interno("producto desconocido: nada"));
    EXPECT_EQ(c.productos.producto_activo(), "crm");
}

TEST(AbrirProducto, DosAperturasALaVezCreanUnaVistaYUnCierreDeSesionEnMedioNinguna) {
    ConProductos c;
    prueba::RespuestaDePrueba retenida = prueba::con_cuerpo(200, R"({"ticket":"t1"})");
    // Holding the answer keeps the first ticket request in flight until liberar.
    retenida.retener = prueba::Retencion::respuesta;
    c.panel.encolar("POST", "/api/oidc/ticket", retenida);
    auto primera = c.abrir("crm");
    ASSERT_TRUE(c.panel.esperar_retenidas(1));
    // A second opening of the same product while the first waits does not start another view or
    // request, and reports hidden.
    EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(false));
    c.panel.liberar();
    EXPECT_EQ(prueba::obtener(primera), Resultado(false));
    // Both openings were served by the single held ticket request.
    EXPECT_EQ(c.panel.peticiones().size(), 1u);

    // A sign-out while the ticket is on its way.
    c.panel.encolar("POST", "/api/oidc/ticket", retenida);
    auto tercera = c.abrir("tareas");
    ASSERT_TRUE(c.panel.esperar_retenidas(1));
    // Bumping the session epoch while the ticket is in flight stands for signing out. The ticket
    // that then arrives is rejected as unauthorized and no view is made.
    ++c.app.estado<Sesion>()->epoca;
    c.panel.liberar();
    EXPECT_EQ(prueba::obtener(tercera), prueba::rechazo(ErrorApp::unauthorized()));
    EXPECT_FALSE(c.app.vista("producto-tareas"));
}

TEST(AbrirProducto, ElTemporizadorDeUnaVistaAnteriorNoMuestraLaNueva) {
    ConProductos c;
    EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(false));
    // Closing the first view and resetting the products leaves its fallback timer pending.
    ASSERT_TRUE(c.app.vista("producto-crm")->cerrar());
    c.productos.reiniciar_productos();
    c.app.reloj_monotono().avanzar(6s);
    EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(false));
    auto nueva = c.app.vista_en_memoria("producto-crm");
    c.app.reloj_monotono().avanzar(6s);
    // Here the clock reads 12 s after the first opening and 6 s after the second. Only a timer
    // started for the closed view could show the new one at this point.
    prueba::esperar_lo_vencido(c.app.tiempo_de_ejecucion());
    EXPECT_FALSE(nueva->visible()) << "el temporizador de la vista cerrada la mostró";
    // After another 6 s the new view's own fallback timer is due.
    c.app.reloj_monotono().avanzar(6s);
    const auto fin = std::chrono::steady_clock::now() + prueba::limite;
    // Visibility is polled up to prueba::limite rather than checked once, so the check does not
    // depend on when the timer's work completes.
    while (!nueva->visible() && std::chrono::steady_clock::now() < fin)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(nueva->visible());
}

std::vector<Json> interrupciones(memoria::AplicacionEnMemoria& app) {
    std::vector<Json> r;
    for (auto& e : app.emisiones())
        if (e.evento == evento_producto_interrumpido && e.destino == "main") r.push_back(e.carga);
    return r;
}

std::size_t recargas(memoria::VistaWebEnMemoria& vista) {
    const auto ops = vista.bitacora().operaciones();
    // Counts how many reloads the view's log records.
    return static_cast<std::size_t>(std::count(ops.begin(), ops.end(), "recargar"));
}

TEST(AbrirProducto, UnaVistaCuyoProcesoTerminaSeOcultaSeDiceYSeRecargaSinBucle) {
    ConProductos c;
    EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(false));
    auto vista = c.app.vista_en_memoria("producto-crm");
    const std::string pagina = "https://crm.quenlora.example/app/";
    vista->simular_carga(FaseDeCarga::terminada, pagina);
    ASSERT_TRUE(vista->visible());

    // With N reloads allowed inside the crash window, crashes 1 to N reload and crash N+1 only
    // reports.
    for (std::size_t caida = 1; caida <= recargas_tras_caida + 1; ++caida) {
        SCOPED_TRACE(caida);
        const bool recarga = caida <= recargas_tras_caida;
        vista->simular_fallo(FalloDeVista::proceso_terminado);
        EXPECT_FALSE(vista->visible());
        // Each crash hides the view and tells the main window why and whether it reloads.
        EXPECT_EQ(interrupciones(c.app).back(),
                  Json({{"clave", "crm"}, {"motivo", "proceso"}, {"recarga", recarga}}));
        // The reload count grows by one per crash up to N and stays at N on the last crash.
        EXPECT_EQ(recargas(*vista), std::min(caida, recargas_tras_caida));
        // What the dead page's load still reports does not show the blank view.
        vista->simular_carga(FaseDeCarga::terminada, pagina);
        EXPECT_FALSE(vista->visible());
        if (!recarga) break;
        // Only a fresh start followed by a finished load shows the reloaded view.
        vista->simular_carga(FaseDeCarga::empezada, pagina);
        vista->simular_carga(FaseDeCarga::terminada, pagina);
        EXPECT_TRUE(vista->visible());
    }
    // Every crash was reported, including the one that did not reload.
    EXPECT_EQ(interrupciones(c.app).size(), recargas_tras_caida + 1);

    // Once the while has passed, an end is reloaded again; so is a failed view brought back.
    c.app.reloj_monotono().avanzar(ventana_de_caidas);
    vista->simular_fallo(FalloDeVista::proceso_terminado);
    EXPECT_EQ(interrupciones(c.app).back()["recarga"], true);
    EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(false));
    // The count is N from the loop, plus 1 for the crash after the window, plus 1 for reopening
    // the failed view.
    EXPECT_EQ(recargas(*vista), recargas_tras_caida + 2);
}

TEST(AbrirProducto, UnCertificadoRechazadoDejaLaCubiertaConSuMotivoSinRecargar) {
    ConProductos c;
    EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(false));
    auto vista = c.app.vista_en_memoria("producto-crm");
    vista->simular_carga(FaseDeCarga::empezada, "https://crm.quenlora.example/app/");
    vista->simular_fallo(FalloDeVista::certificado_no_valido);
    // A finished load reported after the certificate failure does not show the view.
    vista->simular_carga(FaseDeCarga::terminada, "https://crm.quenlora.example/app/");
    const Json esperada = {{"clave", "crm"}, {"motivo", "certificado"}, {"recarga", false}};
    // The certificate refusal is reported exactly once, with no reload.
    EXPECT_EQ(interrupciones(c.app), std::vector<Json>{esperada});
    EXPECT_EQ(recargas(*vista), 0u);
    // Not even the fallback timer shows the blank view.
    c.app.reloj_monotono().avanzar(12s);
    prueba::esperar_lo_vencido(c.app.tiempo_de_ejecucion());
    EXPECT_FALSE(vista->visible());
}

TEST(AbrirProducto, UnaVistaQueNoPudoEntrarSeAbreDeNuevoConOtroTicket) {
    // Its page could not be reached, its certificate was refused, or its re-entry got no
    // ticket: its own ticket may be spent, so coming back or retrying enters afresh.
    const std::function<void(ConProductos&, memoria::VistaWebEnMemoria&)> fallos[] = {
        [](ConProductos&, memoria::VistaWebEnMemoria& v) {
            v.simular_fallo(FalloDeVista::sin_conexion);
        },
        [](ConProductos&, memoria::VistaWebEnMemoria& v) {
            v.simular_fallo(FalloDeVista::certificado_no_valido);
        },
        [](ConProductos& c, memoria::VistaWebEnMemoria&) {
            // A 503 from the panel stands for a re-entry that got no ticket.
            al_fallar_la_entrada(c.app, "crm", ErrorApp::panel(503, ""));
        },
    };
    for (const auto& fallar : fallos) {
        // A fresh fixture for each kind of failure, so panel requests and notices start from zero.
        ConProductos c;
        EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(false));
        auto primera = c.app.vista_en_memoria("producto-crm");
        fallar(c, *primera);
        ASSERT_EQ(interrupciones(c.app).size(), 1u);
        EXPECT_EQ(interrupciones(c.app)[0]["recarga"], false);

        // The standing ticket answer now gives t2, so the new view's URL shows which ticket it
        // used.
        c.panel.responder("POST", "/api/oidc/ticket",
                          prueba::con_cuerpo(200, R"({"ticket":"t2"})"));
        EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(false));
        auto segunda = c.app.vista_en_memoria("producto-crm");
        ASSERT_TRUE(segunda);
        // The failed view is replaced by a new object, not reused.
        EXPECT_NE(segunda, primera);
        EXPECT_TRUE(segunda->descripcion().direccion.starts_with(c.panel.origen() +
                                                                 "/app/entrar?ticket=t2&"));
        // One ticket for the first view and one for its replacement.
        EXPECT_EQ(c.panel.peticiones().size(), 2u);
        // The new view shows once its page loads, and is then opened as usual.
        segunda->simular_carga(FaseDeCarga::empezada, "https://crm.quenlora.example/app/");
        segunda->simular_carga(FaseDeCarga::terminada, "https://crm.quenlora.example/app/");
        EXPECT_TRUE(segunda->visible());
        EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(true));
        // Once the replacement has loaded, opening it again asks the panel for nothing.
        EXPECT_EQ(c.panel.peticiones().size(), 2u);
    }
}

// --- A ticket refused with 401 ---

// The tokens the panel gives for Ana's refresh token.
prueba::RespuestaDePrueba tokens_renovados(const std::string& acceso) {
    // Claims for the unsigned ID token, with the issuer and audience this test expects the app to
    // accept.
    const Json afirmaciones = {{"iss", "https://panel"},
                               {"aud", "quenlora-app"},
                               {"exp", 4102444800},
                               {"email", "ana@example.com"},
                               {"name", "Ana"}};
    // Includes a new refresh token, so a renewal also rotates the stored one.
    return prueba::con_cuerpo(
        200, json::compacto(Json{{"id_token", prueba::token_de_identidad_sin_firmar(afirmaciones)},
                                 {"access_token", acceso},
                                 {"refresh_token", "refresco-2"},
                                 {"expires_in", 3600}}));
}

struct ConTicketRechazado : ConProductos {
    // The panel no longer takes the access token in memory, which has not run out, for the
    // next `rechazos` tickets; `retenidos`: their answers wait for the test's release.
    explicit ConTicketRechazado(int rechazos = 1, bool retenidos = false) {
        (void)app.credenciales_en_memoria().guardar(servicio_del_llavero, entrada_refresco,
                                                    "refresco-1", Desbloqueo::preguntando);
        // The queued 401s are answered before the standing t1 from ConProductos.
        auto rechazado = prueba::con_cuerpo(401, "");
        // When held, the 401 answers wait until the test calls liberar.
        if (retenidos) rechazado.retener = prueba::Retencion::respuesta;
        for (int vez = 0; vez < rechazos; ++vez)
            panel.encolar("POST", "/api/oidc/ticket", rechazado);
    }
    std::vector<std::string> autorizaciones_de_ticket() {
        std::vector<std::string> r;
        for (const auto& p : panel.peticiones())
            if (p.ruta == "/api/oidc/ticket") r.push_back(p.cabecera("Authorization").value_or(""));
        return r;
    }
    std::size_t renovaciones() {
        std::size_t n = 0;
        for (const auto& p : panel.peticiones())
            n += p.ruta == "/api/oidc/token" ? 1 : 0;
        return n;
    }
    bool caducada() {
        for (const auto& e : app.emisiones())
            if (e.evento == "sesion-caducada") return true;
        return false;
    }
};

TEST(AbrirProducto, Un401DelTicketRenuevaLaSesionYEntraConUnTicketNuevoSinOtroClic) {
    ConTicketRechazado c;
    // The first ticket, sent with acceso-1, gets the queued 401. The app then renews once and
    // retries with acceso-2, which gets t1.
    c.panel.responder("POST", "/api/oidc/token", tokens_renovados("acceso-2"));
    EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(false));
    auto vista = c.app.vista_en_memoria("producto-crm");
    ASSERT_TRUE(vista);
    EXPECT_EQ(vista->descripcion().direccion,
              c.panel.origen() +
                  "/app/entrar?ticket=t1&volver=https%3A%2F%2Fcrm.quenlora.example%2Fapp%2F");
    EXPECT_EQ(c.autorizaciones_de_ticket(),
              (std::vector<std::string>{"Bearer acceso-1", "Bearer acceso-2"}));
    EXPECT_EQ(c.renovaciones(), 1u);
    // The renewed access token replaces the one in the session.
    EXPECT_EQ(c.app.estado<Sesion>()->acceso.copia()->access_token, "acceso-2");
    EXPECT_FALSE(c.caducada());
}

TEST(AbrirProducto, Un401DelTicketConElRefrescoRechazadoTerminaLaSesionComoCaducada) {
    ConTicketRechazado c;
    // AvisoDeSesion is managed only here, since estados_del_espacio does not add it.
    c.app.estados().gestionar(std::make_shared<AvisoDeSesion>());
    c.panel.responder("POST", "/api/oidc/token",
                      prueba::con_cuerpo(400, R"({"error":"invalid_grant"})"));
    EXPECT_EQ(c.abrir_y_esperar("crm"), prueba::rechazo(ErrorApp::unauthorized()));
    EXPECT_FALSE(c.app.vista("producto-crm"));
    // A rejected refresh ends the opening without a second ticket request.
    EXPECT_EQ(c.autorizaciones_de_ticket(), std::vector<std::string>{"Bearer acceso-1"});
    EXPECT_EQ(c.renovaciones(), 1u);
    EXPECT_FALSE(c.app.estado<Sesion>()->acceso.copia());
    // The refresh token is removed from the keychain, so reading it yields an empty optional
    // rather than an error.
    EXPECT_EQ(c.app.credenciales_en_memoria().leer(servicio_del_llavero, entrada_refresco,
                                                   Desbloqueo::preguntando),
              (std::expected<std::optional<std::string>, std::string>(std::nullopt)));
    // The session notice records the reason as caducada with no detail.
    EXPECT_EQ(c.app.estado<AvisoDeSesion>()->aviso.copia(), (Aviso{"caducada", ""}));
    EXPECT_TRUE(c.caducada());
}

TEST(AbrirProducto, DosTicketsRechazadosALaVezEsperanLaMismaRenovacion) {
    // Both tickets are asked with the token in memory before either hears the refusal.
    ConTicketRechazado c(2, true);
    c.panel.responder("POST", "/api/oidc/token", tokens_renovados("acceso-2"));
    auto crm = c.abrir("crm");
    auto tareas = c.abrir("tareas");
    // Both first tickets must be in flight with acceso-1 before either refusal is released.
    ASSERT_TRUE(c.panel.esperar_retenidas(2));
    c.panel.liberar();
    EXPECT_EQ(prueba::obtener(crm), Resultado(false));
    EXPECT_EQ(prueba::obtener(tareas), Resultado(false));
    // Both refused openings wait on the same renewal instead of each renewing.
    EXPECT_EQ(c.renovaciones(), 1u);
    auto pedidas = c.autorizaciones_de_ticket();
    // Two requests sent with the old token come first, then two sent with the renewed one.
    EXPECT_EQ(pedidas, (std::vector<std::string>{"Bearer acceso-1", "Bearer acceso-1",
                                                 "Bearer acceso-2", "Bearer acceso-2"}));
    EXPECT_TRUE(c.app.vista("producto-crm") && c.app.vista("producto-tareas"));
}

// A page that cannot load (it sends itself to an address of its host that does not answer)
// while the panel refuses the access token of each opening's first ticket. The cover opens the
// product again by itself after each failure; each renewal spends a refresh token.
TEST(AbrirProducto, LasAperturasQueNadieClicoRenuevanDentroDelTopeDelProducto) {
    const struct {
        const char* nombre;
        // With 200 the renewed ticket succeeds. With 502 the renewal works but its ticket is
        // refused.
        int ticket_renovado;      // the panel's answer to the ticket asked with the renewed token
        // With a renewed ticket that succeeds, renewals reach the cap. When it fails, only the
        // first, clicked opening renews.
        std::size_t renovaciones; // within the first minute, the person's first opening included
    } casos[] = {{"la renovación trae el ticket", 200, reentradas_por_ventana},
                 {"la renovación no lo trae", 502, 1}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ConTicketRechazado c;
        c.app.estados().gestionar(std::make_shared<ReentradasRecientes>());
        c.panel.responder("POST", "/api/oidc/token", tokens_renovados("acceso-2"));
        if (caso.ticket_renovado != 200)
            c.panel.responder("POST", "/api/oidc/ticket",
                              prueba::con_cuerpo(caso.ticket_renovado, ""));
        // Each round fails the current view as offline, moves the clock 3 s and queues one 401 for
        // the next ticket. Ten rounds move it 30 s in all.
        auto fallar_y_rechazar = [&] {
            c.app.vista_en_memoria("producto-crm")->simular_fallo(FalloDeVista::sin_conexion);
            c.app.reloj_monotono().avanzar(3s);
            c.panel.encolar("POST", "/api/oidc/ticket", prueba::con_cuerpo(401, ""));
        };
        EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(false));
        for (int vez = 0; vez < 10; ++vez) {
            fallar_y_rechazar();
            // Held back, the product still opens, at its own address.
            EXPECT_EQ(c.abrir_sola_y_esperar("crm"), Resultado(false));
        }
        // The ten openings the cover asked for by itself renewed no more than the expected count.
        EXPECT_EQ(c.renovaciones(), caso.renovaciones);
        EXPECT_FALSE(c.caducada());

        // The person's «Reintentar» asks at once.
        fallar_y_rechazar();
        EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(false));
        // A clicked opening renews even after the automatic openings are held back.
        EXPECT_EQ(c.renovaciones(), caso.renovaciones + 1);

        // A minute later, the cover's retry may renew again.
        c.app.reloj_monotono().avanzar(ventana_de_reentradas);
        fallar_y_rechazar();
        EXPECT_EQ(c.abrir_sola_y_esperar("crm"), Resultado(false));
        EXPECT_EQ(c.renovaciones(), caso.renovaciones + 2);
    }
}

// The panel's tokens are dated two hours behind this computer's clock, which refuses them,
// until the panel's clock is put right.
TEST(AbrirProducto, TrasUnRelojRechazadoElReintentarDeLaPersonaPreguntaAlPanelEnSeguida) {
    // With no queued 401s, the refusal here comes from the token dates, not from the panel.
    ConTicketRechazado c(0);
    c.app.estados().gestionar(std::make_shared<ReentradasRecientes>());
    // The wall clock reads 1,000,000 s.
    const auto ahora = std::chrono::system_clock::time_point(1'000'000s);
    c.app.reloj_de_pared().fijar(ahora);
    // The token was issued at 992,800 and expires at 996,400. It is already out of date on this
    // computer's clock.
    const Json desfasadas = {{"aud", "quenlora-app"},
                             {"iat", 1'000'000 - 7200},
                             {"exp", 1'000'000 - 7200 + 3600},
                             {"email", "ana@example.com"},
                             {"name", "Ana"}};
    c.panel.responder(
        "POST", "/api/oidc/token",
        prueba::con_cuerpo(200, json::compacto(Json{
                                    {"id_token", prueba::token_de_identidad_sin_firmar(desfasadas)},
                                    {"access_token", "acceso-2"},
                                    {"expires_in", 3600}})));
    // The access token in memory is already out of date, so the opening must renew first.
    c.app.estado<Sesion>()->acceso.con(
        [](std::optional<Acceso>& a) { a->caduca = RelojMonotono::Instante::min(); });
    // Both clocks move together so wall time and monotonic time stay in step.
    auto pasar = [&](std::chrono::seconds tiempo) {
        c.app.reloj_monotono().avanzar(tiempo);
        c.app.reloj_de_pared().avanzar(tiempo);
    };

    // The dated tokens are refused as a clock error after a single renewal.
    EXPECT_EQ(c.abrir_y_esperar("crm"), prueba::rechazo(ErrorApp::reloj()));
    EXPECT_EQ(c.renovaciones(), 1u);
    // The cover's retries wait for the clock without asking the panel.
    for (auto espera : {2s, 4s, 8s}) {
        pasar(espera);
        EXPECT_EQ(c.abrir_sola_y_esperar("crm"), prueba::rechazo(ErrorApp::reloj()));
    }
    // The three automatic retries at 2, 4 and 8 s did not reach the token endpoint.
    EXPECT_EQ(c.renovaciones(), 1u);

    // The panel's clock is put right, and the person clicks «Reintentar» at once.
    c.panel.responder("POST", "/api/oidc/token", tokens_renovados("acceso-3"));
    pasar(2s);
    // The clicked retry 2 s later renews at once despite the earlier waits.
    EXPECT_EQ(c.abrir_y_esperar("crm"), Resultado(false));
    EXPECT_EQ(c.renovaciones(), 2u);
    // The only ticket request of the whole test uses the freshly renewed token, since the earlier
    // renewal never got that far.
    EXPECT_EQ(c.autorizaciones_de_ticket(), std::vector<std::string>{"Bearer acceso-3"});
    EXPECT_TRUE(c.app.vista("producto-crm"));
}

} // namespace
} // namespace quenlora
