/*
 * Exercises the till commands end to end through the in-memory application. It covers printing the
 * reference documents to a queue, the order in which printing rejects bad input, reading and
 * rewriting the settings file, the page guard, fullscreen, the drawer pulse and concurrent
 * settings changes. Calls go through the bridge either from the till view or from the main
 * window's interface. Several tests move the view to other pages, or replay a call under an
 * earlier document's sender, to show that the document that sent a call decides, not the page the
 * view holds later.
 */
#include <algorithm>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "apoyo_caja.hpp"
#include "base/archivo.hpp"
#include "caja/bytes_anotados.hpp"
#include "caja/ordenes_caja.hpp"
#include "contexto/concesiones.hpp"
#include "nucleo/puente.hpp"

namespace quenlora {
namespace {

using prueba::ConCaja;
using prueba::nulo;
using prueba::texto;

// Reads a fixture document from the test data folder. A failed read records a test failure and
// yields null JSON instead of stopping, so the calling test goes on and fails at its own
// assertion.
Json documento(const std::string& nombre) {
    auto t = archivo::leer(std::string(QUENLORA_DATOS_PRUEBA "/caja/") + nombre);
    if (!t) ADD_FAILURE() << nombre << ": " << t.error();
    return json::leer(t.value_or("null")).value_or(Json());
}

// The guard's refusal text, expected wherever a call comes from outside the till page.
const std::string guardia(fuera_de_la_caja);

TEST(ComandosCaja, CadaTicketDeReferenciaLlegaALaColaByteAByteEnUnSoloTrabajo) {
    ConCaja c;
    c.app.colas_en_memoria().fijar_colas({"Recibos"});
    ASSERT_EQ(c.caja("elegir_impresora", {{"conexion", {{"tipo", "cola"}, {"nombre", "Recibos"}}}}),
              nulo);
    // Each reference case must add exactly one job, so the job count is checked after every print
    // rather than once at the end.
    std::size_t trabajos = 0;
    for (const auto& caso : prueba::casos_de_referencia) {
        // The width is set before every print because the cases alternate between 42 and 48
        // columns.
        ASSERT_EQ(c.caja("fijar_columnas", {{"columnas", caso.columnas}}), nulo);
        EXPECT_EQ(c.caja("imprimir_documento", {{"documento", documento(caso.documento)}}), nulo)
            << caso.documento;
        const auto hechos = c.app.colas_en_memoria().trabajos();
        ASSERT_EQ(hechos.size(), ++trabajos) << caso.documento;
        // The expected bytes come from the case's annotated fixture through leer_bytes_anotados
        // and are compared byte for byte with the newest job.
        const auto esperado = prueba::leer_bytes_anotados(
            archivo::leer(std::string(QUENLORA_DATOS_PRUEBA "/caja/") + caso.bytes).value());
        ASSERT_TRUE(esperado) << esperado.error();
        EXPECT_EQ(hechos.back().bytes, *esperado) << caso.bytes;
        EXPECT_EQ(hechos.back().cola, "Recibos");
        EXPECT_EQ(hechos.back().documento, "Facturación TPV");
    }
}

TEST(ComandosCaja, ImprimirRechazaEnElOrdenLectura_Guardia_Ajustes_Anchura_Documento_Impresora) {
    ConCaja c;
    const Json ticket = documento("ticket_qr.json");
    Json ticket_v2 = ticket;
    ticket_v2["version"] = 2;
    const std::string lectura =
        "invalid args `documento` for command `imprimir_documento`: missing field `tipo`";
    const std::string ajena = "https://" + std::string(configuracion::host_facturacion) + "/tpvx";

    // From a page outside the till, an unreadable document is a reading fault, not the guard.
    EXPECT_EQ(prueba::invocar(c.app, "imprimir_documento", {{"documento", Json::object()}}),
              texto(lectura));
    // Without the documento key, the error names the missing key rather than the guard, since
    // arguments are read before the guard runs.
    EXPECT_EQ(prueba::invocar(c.app, "imprimir_documento", Json::object()),
              texto("invalid args `documento` for command `imprimir_documento`: command "
                    "imprimir_documento missing required key documento"));
    // A readable ticket from the main window's interface gets past reading and is refused by the
    // guard.
    EXPECT_EQ(prueba::invocar(c.app, "imprimir_documento", {{"documento", ticket}}),
              texto(guardia));
    // The view moves to a page whose path only begins with "/tpv". Calling imprimir_documento
    // directly with the view's current sender skips the bridge, leaving only the command's own
    // guard to refuse.
    c.app.vista_en_memoria(prueba::vista_de_caja)->fijar_direccion(ajena);
    // The grants refuse that page before the command; the guard refuses it too.
    auto vista = c.app.vista(prueba::vista_de_caja);
    EXPECT_EQ(imprimir_documento(c.app, *vista, vista->documento().emisor(),
                                 std::get<Ticket>(*leer_documento_impresion(ticket))),
              std::unexpected(guardia));
    // The till address is restored so the following calls pass the guard.
    c.app.vista_en_memoria(prueba::vista_de_caja)->fijar_direccion(prueba::pagina_de_caja);

    // No file: 42 columns, a faulty document gives its own text before the missing printer.
    EXPECT_EQ(c.caja("imprimir_documento", {{"documento", ticket_v2}}),
              texto("Versión del ticket no admitida"));
    // With no caja.json the width is 42 and no printer is chosen. The v2 ticket above fails on its
    // version before that missing printer is reported.
    EXPECT_EQ(c.caja("imprimir_documento", {{"documento", ticket}}),
              texto("Elige una impresora en Ajustes de caja"));
    // A width other than 42 or 48 comes before any check of the document.
    c.escribir_caja(R"({"columnas": 50, "impresora": {"tipo": "cola", "nombre": "Recibos"}})");
    // A stored width of 50 is refused before the document is looked at, so even the v2 ticket gets
    // the width text.
    EXPECT_EQ(c.caja("imprimir_documento", {{"documento", ticket_v2}}),
              texto("La anchura debe ser de 42 o 48 columnas"));
    // 50 is a readable value, so estado_app reports it as stored; only printing refuses that
    // width.
    EXPECT_EQ(c.caja("estado_app")->at("columnas"), 50);
    // A stored printer that is no longer there: nothing is sent.
    c.escribir_caja(R"({"impresora": {"tipo": "cola", "nombre": "Recibos"}})");
    // The file names the queue Recibos, but this test never gave the in-memory queues that name.
    EXPECT_EQ(c.caja("imprimir_documento", {{"documento", ticket}}),
              texto("La impresora ya no está disponible"));
    EXPECT_TRUE(c.app.colas_en_memoria().trabajos().empty());
}

// Both the till view and the main window get the same refusal: the duplicate is caught while the
// arguments are read, before the guard.
TEST(ComandosCaja, UnaClaveRepetidaEnElDocumentoEsUnFalloDeLectura) {
    ConCaja c;
    const std::string pedido = json::compacto(documento("pedido.json"));
    ASSERT_EQ(pedido.front(), '{');
    // Splices a second "numero" key in front of the compact document's own keys, so the object
    // text holds that key twice.
    const std::string repetido = R"({"numero":1,)" + pedido.substr(1);
    for (const char* vista : {prueba::vista_de_caja, "main"}) {
        const Json mensaje = {{"comando", "imprimir_documento"}, {"argumentos", Json::object()}};
        std::string enviado = json::compacto(mensaje);
        // The duplicate is spliced into the serialised message text so it reaches the bridge as
        // raw text. 15 is the length of "\"argumentos\":{}".
        enviado.replace(enviado.find(R"("argumentos":{})"), 15,
                        R"("argumentos":{"documento":)" + repetido + "}");
        // enviar_mensaje takes the raw message string, and the future it returns is read with
        // prueba::obtener.
        auto futuro = c.app.enviar_mensaje(vista, enviado);
        EXPECT_EQ(prueba::obtener(futuro),
                  texto("invalid args `documento` for command `imprimir_documento`: duplicate "
                        "field `numero`"))
            << vista;
    }
    EXPECT_TRUE(c.app.colas_en_memoria().trabajos().empty());
}

TEST(ComandosCaja, UnaCarpetaDeAjustesDesconocidaSeRechazaTrasLaGuardia) {
    // All three folders fail with the same text, so any command that opens the settings folder
    // reports that text.
    Carpetas sin_home{std::unexpected("sin HOME"), std::unexpected("sin HOME"),
                      std::unexpected("sin HOME")};
    memoria::AplicacionEnMemoria app(sin_home, [] {
        EstadosGestionados e;
        e.gestionar(std::make_shared<CerrojoCaja>());
        e.gestionar(std::make_shared<TurnosDeImpresora>());
        return e;
    }());
    TablaDeComandos tabla(filas_de_caja());
    app.fijar_despachador([&](Llamada& ll) { return tabla.despachar(ll); });
    auto principal = app.anadir_ventana("main");
    DescripcionVista d;
    d.etiqueta = prueba::vista_de_caja;
    d.direccion = prueba::pagina_de_caja;
    ASSERT_TRUE(app.crear_vista(*principal, d));
    const std::string sin_carpeta = "No se pudo abrir la carpeta de ajustes: sin HOME";
    // Each of these commands answers with the folder error. Since the view holds the till page,
    // the guard has passed before the settings are opened.
    for (const char* comando : {"estado_app", "abrir_cajon", "salir_quiosco"})
        EXPECT_EQ(prueba::invocar(app, comando, Json::object(), prueba::vista_de_caja),
                  texto(sin_carpeta))
            << comando;
    EXPECT_EQ(prueba::invocar(app, "imprimir_documento", {{"documento", documento("pedido.json")}},
                              prueba::vista_de_caja),
              texto(sin_carpeta));
    EXPECT_EQ(prueba::invocar(app, "fijar_columnas", {{"columnas", 48}}, prueba::vista_de_caja),
              texto(sin_carpeta));
    // Register mode's state drops the error: not in force.
    EXPECT_EQ(prueba::invocar(app, "modo_tpv_estado")->at("activo"), false);
}

TEST(ComandosCaja, EstadoAppDiceLaDireccionLosAjustesYElModoTpvConSusClavesEnOrden) {
    ConCaja c;
    // Path, query and fragment are added to show that estado_app reports the full current address.
    c.app.vista_en_memoria(prueba::vista_de_caja)
        ->fijar_direccion(prueba::pagina_de_caja + "/venta?mesa=3#pie");
    const std::string url =
        "https://" + std::string(configuracion::host_facturacion) + "/tpv/venta?mesa=3#pie";
    // The compact text fixes the key order: enApp, url, columnas, impresora, modoTpv. With no
    // file, the width is 42 and the printer null.
    EXPECT_EQ(json::compacto(*c.caja("estado_app")),
              R"({"enApp":true,"url":")" + url +
                  R"(","columnas":42,"impresora":null,"modoTpv":false})");
    // Only reading state never creates the file.
    EXPECT_EQ(c.leer_caja(), "<ninguno>");

    c.app.puertos_en_memoria().fijar_puertos({"/dev/ttyUSB0"});
    ASSERT_EQ(
        c.caja("elegir_impresora", {{"conexion", {{"puerto", "/dev/ttyUSB0"}, {"tipo", "com"}}}}),
        nulo);
    ASSERT_EQ(c.caja("fijar_columnas", {{"columnas", 48}}), nulo);
    // Saving writes the whole file with two-space indentation, keys in a fixed order, modo_tpv
    // filled in as false, and the printer's tipo key before its port.
    EXPECT_EQ(c.leer_caja(), "{\n  \"columnas\": 48,\n  \"impresora\": {\n    \"tipo\": \"com\",\n"
                             "    \"puerto\": \"/dev/ttyUSB0\"\n  },\n  \"modo_tpv\": false\n}");
    // An unknown key "x" does not make the file invalid; the known keys are still read.
    c.escribir_caja(R"({"modo_tpv": true, "x": 1, "columnas": 48,
                        "impresora": {"tipo": "com", "puerto": "/dev/ttyUSB0"}})");
    EXPECT_EQ(json::compacto(*c.caja("estado_app")),
              R"({"enApp":true,"url":")" + url +
                  R"(","columnas":48,"impresora":{"tipo":"com","puerto":"/dev/ttyUSB0"},)"
                  R"("modoTpv":true})");
    // The --sin-modo-tpv argument overrides the stored true.
    c.app.sistema_en_memoria().fijar_argumentos({"quenlora", "--sin-modo-tpv"});
    EXPECT_EQ(c.caja("estado_app")->at("modoTpv"), false);
}

TEST(ComandosCaja, UnArchivoNoValidoSeLeeComoLosValoresPorDefectoYElCambioLoReemplaza) {
    ConCaja c;
    // The bad files are a string for a boolean, a width above u8, a repeated key, null for a
    // boolean, a queue without its name, trailing text and invalid UTF-8. Each reads as the
    // defaults.
    for (const std::string malo :
         {R"({"modo_tpv": "true", "columnas": 48})", R"({"columnas": 300})",
          R"({"columnas": 48, "columnas": 42})", R"({"modo_tpv": null})",
          R"({"impresora": {"tipo": "cola"}})", R"({"columnas": 48} x)", "\xff"}) {
        c.escribir_caja(malo);
        EXPECT_EQ(c.caja("estado_app")->at("columnas"), 42) << malo;
        EXPECT_EQ(c.caja("estado_app")->at("impresora"), Json(nullptr)) << malo;
    }
    // The save starts from the defaults plus the change, so nothing of the last bad file survives.
    ASSERT_EQ(c.caja("fijar_columnas", {{"columnas", 48}}), nulo);
    EXPECT_EQ(c.leer_caja(),
              "{\n  \"columnas\": 48,\n  \"impresora\": null,\n  \"modo_tpv\": false\n}");
}

TEST(ComandosCaja, LaGuardiaAdmiteSoloLaPaginaDeCajaDeFacturacion) {
    ConCaja c;
    const std::string host(configuracion::host_facturacion);
    // An empty expected error marks an admitted address.
    const std::string admitida, sin_origen("No se pudo comprobar el origen de la caja");
    // Admitted addresses use https on the billing host with the default port or an explicit 443,
    // and a path of exactly /tpv or anything under /tpv/. Another scheme, a subdomain, another
    // port, a different case or a path merely prefixed with /tpv is refused by the guard.
    const struct {
        std::string direccion;
        const std::string& error;
    } casos[] = {
        {"https://" + host + "/tpv", admitida},
        {"https://" + host + ":443/tpv/cobro?x=1#y", admitida},
        {"https://" + host + "/tpv/", admitida},
        {"https://" + host + "/tpvx", guardia},
        {"https://" + host + "/TPV", guardia},
        {"https://" + host + "/", guardia},
        {"http://" + host + "/tpv", guardia},
        {"https://sub." + host + "/tpv", guardia},
        {"https://" + host + ":8443/tpv", guardia},
        {"about:blank", guardia},
        // An address that cannot be read tells nothing of the page's origin.
        {"", sin_origen},
        {"/tpv", sin_origen},
        {"https://", sin_origen},
        {"https://:443/tpv", sin_origen},
        {"https://" + host + ":65536/tpv", sin_origen},
        {"https://factu racion.example/tpv", sin_origen},
    };
    auto vista = c.app.vista(prueba::vista_de_caja);
    for (const auto& caso : casos) {
        c.app.vista_en_memoria(prueba::vista_de_caja)->fijar_direccion(caso.direccion);
        // estado_app is called directly with the view's current sender, so only the command's own
        // guard decides.
        const auto r = estado_app(c.app, *vista, vista->documento().emisor());
        if (caso.error.empty())
            EXPECT_TRUE(r) << caso.direccion;
        else
            EXPECT_EQ(r, std::unexpected(caso.error)) << caso.direccion;
    }
    // A call of a document the view has left, for another or by closing, tells nothing of
    // where it came from, even when the view now holds the till page.
    c.app.vista_en_memoria(prueba::vista_de_caja)->fijar_direccion("https://crm.example/");
    // The sender is captured while the view holds the other page; the next address change gives
    // the view a new document.
    const auto de_antes = vista->documento().emisor();
    c.app.vista_en_memoria(prueba::vista_de_caja)->fijar_direccion(prueba::pagina_de_caja);
    EXPECT_TRUE(estado_app(c.app, *vista, vista->documento().emisor()));
    // The captured sender no longer matches the view's document, so its origin cannot be checked
    // at all.
    EXPECT_EQ(estado_app(c.app, *vista, de_antes), std::unexpected(sin_origen));
    const auto de_la_caja = vista->documento().emisor();
    // Once the view is closed, even the sender taken on the till page is stale.
    ASSERT_TRUE(vista->cerrar());
    EXPECT_EQ(estado_app(c.app, *vista, de_la_caja), std::unexpected(sin_origen));
    // The main window's own interface may call the till commands, and is refused by the guard.
    for (const char* comando :
         {"estado_app", "listar_impresoras", "abrir_cajon", "entrar_quiosco", "salir_quiosco"})
        EXPECT_EQ(prueba::invocar(c.app, comando), texto(guardia)) << comando;
    // Even an invalid width from the main interface gets the guard's text, because 47 reads as a
    // u8 and the guard runs before the 42/48 check.
    EXPECT_EQ(prueba::invocar(c.app, "fijar_columnas", {{"columnas", 47}}), texto(guardia));
}

// A page of another host sends a till command and at once goes to the till page, which the
// view commits before the call is dispatched (made certain here: the commit comes in the same
// main-thread turn in which the call arrives). The call is the page's that sent it: refused,
// nothing done, and its answer, for a page that is gone, dropped.
TEST(ComandosCaja, UnaLlamadaEsDelDocumentoQueLaEnvioAunqueLaVistaPaseALaCaja) {
    ConCaja c;
    c.app.colas_en_memoria().fijar_colas({"Recibos"});
    ASSERT_EQ(c.caja("elegir_impresora", {{"conexion", {{"tipo", "cola"}, {"nombre", "Recibos"}}}}),
              nulo);
    const std::string antes = c.leer_caja();
    auto vista = c.app.vista_en_memoria(prueba::vista_de_caja);
    const std::string crm = "https://crm.quenlora.example/";
    for (const auto& [comando, argumentos] :
         {std::pair{"fijar_columnas", Json{{"columnas", 48}}},
          std::pair{"abrir_cajon", Json::object()}, std::pair{"salir_quiosco", Json::object()}}) {
        SCOPED_TRACE(comando);
        // Each round starts from the other host's page.
        vista->fijar_direccion(crm);
        // The answer handle alone holds its promise: dropped unanswered, the promise breaks.
        auto respondida = std::make_shared<std::promise<Resultado>>();
        auto futuro = respondida->get_future();
        // Receiving the call and changing the address run in one main-thread task, so the till
        // page is committed before the call is dispatched.
        c.app.hilo_principal().ejecutar([&] {
            puente::recibir(c.app, c.app.vista(prueba::vista_de_caja),
                            Json{{"comando", comando}, {"argumentos", argumentos}}.dump(),
                            Respuesta([respondida = std::move(respondida)](Resultado r) {
                                respondida->set_value(std::move(r));
                            }));
            vista->fijar_direccion(prueba::pagina_de_caja);
        });
        ASSERT_EQ(futuro.wait_for(prueba::limite), std::future_status::ready);
        // A broken promise, rather than a stored value, shows the answer was dropped and never
        // sent.
        EXPECT_THROW(futuro.get(), std::future_error) << "contestada";
        // Draining the main thread makes sure any work the call queued has finished before its
        // effects are checked.
        c.app.hilo_principal().esperar_vacio();
        // The settings, the jobs and the window log are all unchanged: no width saved, no drawer
        // pulse and no fullscreen exit.
        EXPECT_EQ(c.leer_caja(), antes);
        EXPECT_TRUE(c.app.colas_en_memoria().trabajos().empty());
        EXPECT_EQ(std::ranges::count(c.principal->bitacora().operaciones(),
                                     "fijar_pantalla_completa false"),
                  0);
    }
    // The till page's own calls, sent while it is the view's, are its own.
    EXPECT_EQ(c.caja("fijar_columnas", {{"columnas", 48}}), nulo);
    EXPECT_EQ(c.caja("estado_app")->at("columnas"), 48);
}

// A call that waited for its turn runs only while the document that sent it is its view's.
TEST(ComandosCaja, UnaLlamadaDeUnDocumentoQueLaVistaDejoNoSeEjecuta) {
    ConCaja c;
    c.app.colas_en_memoria().fijar_colas({"Recibos"});
    ASSERT_EQ(c.caja("elegir_impresora", {{"conexion", {{"tipo", "cola"}, {"nombre", "Recibos"}}}}),
              nulo);
    const std::string antes = c.leer_caja();
    auto vista = c.app.vista(prueba::vista_de_caja);
    // The sender of the view's current document. Setting the address again, even to the same till
    // page, leaves de_antes behind as the sender of an earlier document.
    const DocumentoEmisor de_antes = vista->documento().emisor();
    c.app.vista_en_memoria(prueba::vista_de_caja)->fijar_direccion(prueba::pagina_de_caja);
    for (const auto& [comando, argumentos] : {std::pair{"fijar_columnas", Json{{"columnas", 48}}},
                                              std::pair{"abrir_cajon", Json::object()}}) {
        SCOPED_TRACE(comando);
        auto respondida = std::make_shared<std::promise<Resultado>>();
        auto futuro = respondida->get_future();
        c.app.hilo_principal().ejecutar([&] {
            // The call is built by hand with the stale sender and handed straight to the table,
            // skipping the bridge.
            Llamada ll{comando, argumentos, &c.app, vista,
                       Respuesta([respondida](Resultado r) { respondida->set_value(r); })};
            ll.documento = de_antes;
            // despachar takes the call; the refusal comes back through the answer, not through its
            // return value.
            EXPECT_TRUE(c.tabla.despachar(ll));
        });
        // The refusal is the grants' rejection text for that command, not the guard's.
        EXPECT_EQ(prueba::obtener(futuro),
                  Resultado(std::unexpected(Json(concesiones::texto_de_rechazo(comando)))));
    }
    EXPECT_EQ(c.leer_caja(), antes);
    EXPECT_TRUE(c.app.colas_en_memoria().trabajos().empty());
}

TEST(ComandosCaja, ElegirImpresoraYFijarColumnasSoloGuardanLoQuePasaSuComprobacion) {
    ConCaja c;
    c.app.colas_en_memoria().fijar_colas({"Recibos"});
    const Json recibos = {{"tipo", "cola"}, {"nombre", "Recibos"}};
    ASSERT_EQ(c.caja("elegir_impresora", {{"conexion", recibos}}), nulo);
    // A snapshot after the first good choice. Every refused call that follows must leave the file
    // exactly as it is.
    const std::string antes = c.leer_caja();
    // The test-file printer kind is refused with its own text in this build, and nothing is
    // stored.
    EXPECT_EQ(c.caja("elegir_impresora", {{"conexion", {{"tipo", "archivo_prueba"}}}}),
              texto("El archivo de prueba solo existe en depuración"));
    EXPECT_EQ(c.caja("fijar_columnas", {{"columnas", 47}}),
              texto("La impresora debe usar 42 o 48 columnas"));
    // 300 fails while the argument is read as a u8, before the command's 42/48 check. 47 reads
    // fine but fails that check.
    EXPECT_EQ(c.caja("fijar_columnas", {{"columnas", 300}}),
              texto("invalid args `columnas` for command `fijar_columnas`: invalid value: "
                    "integer `300`, expected u8"));
    EXPECT_EQ(c.caja("elegir_impresora", {{"conexion", {{"tipo", "cola"}}}}),
              texto("invalid args `conexion` for command `elegir_impresora`: missing field "
                    "`nombre`"));
    EXPECT_EQ(c.leer_caja(), antes);
    EXPECT_EQ(c.caja("estado_app")->at("impresora"), recibos);
    // Listing shows the available queue with an id equal to its name.
    EXPECT_EQ(
        c.caja("listar_impresoras"),
        Resultado(Json::array({{{"tipo", "cola"}, {"nombre", "Recibos"}, {"id", "Recibos"}}})));
}

TEST(ComandosCaja, ElCajonRecibeSoloSuPulsoPorLaImpresoraElegida) {
    ConCaja c;
    // Without a chosen printer, nothing is sent.
    EXPECT_EQ(c.caja("abrir_cajon"), texto("Elige una impresora en Ajustes de caja"));
    c.app.colas_en_memoria().fijar_colas({"Recibos"});
    ASSERT_EQ(c.caja("elegir_impresora", {{"conexion", {{"tipo", "cola"}, {"nombre", "Recibos"}}}}),
              nulo);
    EXPECT_EQ(c.caja("abrir_cajon"), nulo);
    ASSERT_EQ(c.app.colas_en_memoria().trabajos().size(), 1u);
    // The drawer pulse is exactly these five bytes, sent on its own as one job.
    EXPECT_EQ(c.app.colas_en_memoria().trabajos()[0].bytes, std::string("\x1B\x70\x00\x19\xFA", 5));
    // Emptying the queue list makes the stored printer unavailable, and no second job is added.
    c.app.colas_en_memoria().fijar_colas({});
    EXPECT_EQ(c.caja("abrir_cajon"), texto("La impresora ya no está disponible"));
    EXPECT_EQ(c.app.colas_en_memoria().trabajos().size(), 1u);
}

TEST(ComandosCaja, PantallaCompletaEntraYSaleSalvoConElModoTpvEnVigor) {
    ConCaja c;
    EXPECT_EQ(c.caja("entrar_quiosco"), nulo);
    EXPECT_TRUE(c.principal->pantalla_completa());
    // With modo_tpv stored as true, leaving fullscreen from the page is refused and the window
    // stays fullscreen.
    c.escribir_caja(R"({"modo_tpv": true})");
    EXPECT_EQ(c.caja("salir_quiosco"),
              texto("El modo TPV está activo: sal desde el menú de la caja"));
    EXPECT_TRUE(c.principal->pantalla_completa());
    // The interface's own command looks at neither the page nor register mode.
    EXPECT_EQ(prueba::invocar(c.app, "quiosco_aplicar", {{"activo", false}}), nulo);
    EXPECT_FALSE(c.principal->pantalla_completa());
    // The --sin-modo-tpv argument takes register mode out of force, so leaving is allowed again.
    c.app.sistema_en_memoria().fijar_argumentos({"quenlora", "--sin-modo-tpv"});
    ASSERT_EQ(c.caja("entrar_quiosco"), nulo);
    EXPECT_EQ(c.caja("salir_quiosco"), nulo);
    EXPECT_FALSE(c.principal->pantalla_completa());
    // A failing window operation reaches the page as plain text. The interface command wraps the
    // same text as an internal ErrorApp.
    c.principal->fallos().fallar("fijar_pantalla_completa", "sin ventana");
    EXPECT_EQ(c.caja("entrar_quiosco"),
              texto("No se pudo cambiar la pantalla completa: sin ventana"));
    EXPECT_EQ(prueba::invocar(c.app, "quiosco_aplicar", {{"activo", true}}),
              prueba::error_app(
                  ErrorApp::interno("No se pudo cambiar la pantalla completa: sin ventana")));
}

TEST(ComandosCaja, DosHilosQueCambianCajaJsonNoPierdenNingunCampo) {
    ConCaja c;
    // Both threads share one CerrojoCaja, under which cambiar_ajustes_caja reads, changes and
    // rewrites caja.json.
    CerrojoCaja& cerrojo = *c.app.estado<CerrojoCaja>();
    const Carpetas carpetas = c.carpeta.carpetas();
    constexpr int vueltas = 40;
    auto contar_columnas = [&] {
        for (int i = 0; i < vueltas; ++i)
            ASSERT_TRUE(cambiar_ajustes_caja(carpetas, cerrojo, [](AjustesCaja& a) {
                // An unset width counts as 0 and rises by one each round, reaching 40 in all.
                a.columnas = static_cast<std::uint8_t>(a.columnas.value_or(0) + 1);
            }));
    };
    auto contar_en_la_impresora = [&] {
        for (int i = 0; i < vueltas; ++i)
            ASSERT_TRUE(cambiar_ajustes_caja(carpetas, cerrojo, [](AjustesCaja& a) {
                // The queue's name serves as a second counter. A lost update from either thread
                // would leave one counter below 40.
                const int n = a.impresora ? std::stoi(std::get<Cola>(*a.impresora).nombre) : 0;
                a.impresora = Cola{std::to_string(n + 1)};
            }));
    };
    std::thread a(contar_columnas), b(contar_en_la_impresora);
    a.join();
    b.join();
    const auto final = leer_ajustes_caja(carpetas);
    ASSERT_TRUE(final);
    // Both counters reach 40, so neither thread's read-modify-write overwrote the other's field.
    EXPECT_EQ(final->columnas, vueltas);
    EXPECT_EQ(final->impresora, ConexionImpresora(Cola{std::to_string(vueltas)}));
}

} // namespace
} // namespace quenlora
