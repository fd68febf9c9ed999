/*
 * Checks the command dispatcher and its table against a hand-kept copy of that table, then drives
 * commands through an in-memory application. Montada builds the application with its start-up
 * states and one "main" window, and installs despachar_comando as its dispatcher. Testigo takes
 * the place of the reply handle: it records how many answers arrived, the last answer and the
 * thread that gave it, and it can hold an answer back until the test opens its gate. Calls reach a
 * command in three ways: through puente::recibir on the main thread, which applies the grants;
 * through prueba::invocar or app.invocar; or by building a Llamada and calling despachar_comando
 * directly.
 */
#include "app/comandos.hpp"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "apoyo/app_en_memoria.hpp"
#include "apoyo/carpeta_temporal.hpp"
#include "apoyo/json_anidado.hpp"
#include "app/arranque.hpp"
#include "caja/ajustes_caja.hpp"
#include "contexto/concesiones.hpp"
#include "espacio/productos_estado.hpp"
#include "nucleo/ajustes.hpp"
#include "nucleo/puente.hpp"
#include "plataforma/memoria/aplicacion.hpp"

namespace quenlora {
namespace {

using memoria::AplicacionEnMemoria;
using M = Modo;
using E = FormaDeError;
using D = argumentos::Descripcion;

// The command table as the interface knows it, with a valid argument object for each.
struct Esperada {
    // Exact command name; the near-miss test shows that lookup does not trim spaces or ignore
    // case.
    std::string_view nombre;
    Modo modo;
    FormaDeError forma;
    // Compared by equality with the real row's descriptions, so the order and wording of each name
    // and type text must match.
    std::vector<D> argumentos;
    // Sent as the arguments in the dispatching test; that test only requires that the call gets
    // past the grants and the name lookup.
    Json ejemplo;
};

// Shared by the abrir_producto and mover_producto examples; its four fields are the ones the
// "record Zona" reader expects, as the argument-reading cases show.
const Json zona = {{"x", 0}, {"y", 80}, {"ancho", 800}, {"alto", 600}};

// The first test compares the two tables by index, so rows must stay in the same order as
// tabla_de_comandos().filas(). The static table is built once, on the first call.
const std::vector<Esperada>& tabla_esperada() {
    static const std::vector<Esperada> tabla = {
        {"abrir_cajon", M::asincrono, E::texto, {}, Json::object()},
        {"abrir_documento", M::sincrono, E::error_app, {{"id", "whole number"}}, {{"id", 3}}},
        {"abrir_producto",
         M::asincrono,
         E::error_app,
         {{"clave", "text"},
          {"zona", "record Zona"},
          {"oscuro", "flag"},
          {"agente", "text"},
          {"ruta", "optional text"},
          {"secuencia", "optional whole number"},
          {"automatica", "optional flag"}},
         {{"clave", "crm"}, {"zona", zona}, {"oscuro", false}, {"agente", "Mozilla/5.0"}}},
        {"ajustes_guardar",
         M::sincrono,
         E::error_app,
         {{"ajustes", "record Ajustes"}},
         {{"ajustes", Json::object()}}},
        {"ajustes_leer", M::sincrono, E::ninguna, {}, Json::object()},
        {"anotar_registro",
         M::sincrono,
         E::error_app,
         {{"origen", "text"}, {"texto", "text"}},
         {{"origen", "interfaz"}, {"texto", "hola"}}},
        {"atras_producto", M::sincrono, E::error_app, {}, Json::object()},
        {"aviso_de_sesion", M::sincrono, E::ninguna, {}, Json::object()},
        {"bloqueo_estado", M::asincrono, E::ninguna, {}, Json::object()},
        {"cancelar_login", M::sincrono, E::ninguna, {}, Json::object()},
        {"catalogo_publico", M::asincrono, E::ninguna, {}, Json::object()},
        {"cerrar_producto", M::sincrono, E::ninguna, {}, Json::object()},
        {"cerrar_sesion", M::asincrono, E::error_app, {}, Json::object()},
        {"correo_no_leidos", M::sincrono, E::ninguna, {}, Json::object()},
        {"desbloquear", M::asincrono, E::error_app, {{"mensaje", "text"}}, {{"mensaje", "m"}}},
        {"documentos_recientes", M::sincrono, E::ninguna, {}, Json::object()},
        {"elegir_impresora",
         M::asincrono,
         E::texto,
         {{"conexion", "record ConexionImpresora"}},
         {{"conexion", {{"tipo", "cola"}, {"nombre", "TM"}}}}},
        {"enfocar_producto", M::sincrono, E::error_app, {}, Json::object()},
        {"enlace_pendiente", M::sincrono, E::ninguna, {}, Json::object()},
        {"entrar_quiosco", M::sincrono, E::texto, {}, Json::object()},
        {"estado_app", M::sincrono, E::texto, {}, Json::object()},
        {"fijar_bloqueo",
         M::asincrono,
         E::error_app,
         {{"activar", "flag"}, {"mensaje", "text"}},
         {{"activar", true}, {"mensaje", "m"}}},
        {"fijar_columnas",
         M::sincrono,
         E::texto,
         {{"columnas", "small whole number"}},
         {{"columnas", 42}}},
        {"imprimir_documento",
         M::asincrono,
         E::texto,
         {{"documento", "record DocumentoImpresion"}},
         {{"documento", {{"tipo", "ticket"}}}}},
        {"listar_impresoras", M::asincrono, E::texto, {}, Json::object()},
        {"login_quenlora",
         M::asincrono,
         E::error_app,
         {{"textos", "record TextosDeVuelta"}, {"otraCuenta", "optional flag"}},
         {{"textos", Json::array({"t", "c", "e"})}}},
        {"modo_tpv_estado",
         M::asincrono,
         E::ninguna,
         {{"conDisponibilidad", "optional flag"}},
         Json::object()},
        {"modo_tpv_fijar", M::asincrono, E::error_app, {{"activar", "flag"}}, {{"activar", true}}},
        {"mostrar_calculadora",
         M::asincrono,
         E::error_app,
         {{"titulo", "text"}},
         {{"titulo", "Calculadora"}}},
        {"mostrar_descarga", M::sincrono, E::error_app, {}, Json::object()},
        {"mostrar_documento", M::sincrono, E::error_app, {{"id", "whole number"}}, {{"id", 0}}},
        {"mover_producto", M::sincrono, E::error_app, {{"zona", "record Zona"}}, {{"zona", zona}}},
        {"ocultar_producto",
         M::sincrono,
         E::error_app,
         {{"secuencia", "optional whole number"}},
         Json::object()},
        {"portapapeles_escribir",
         M::asincrono,
         E::error_app,
         {{"texto", "text"}},
         {{"texto", "x"}}},
        {"portapapeles_leer", M::asincrono, E::error_app, {}, Json::object()},
        {"productos_de_la_persona",
         M::asincrono,
         E::error_app,
         {{"automatica", "optional flag"}},
         Json::object()},
        {"quiosco_aplicar", M::sincrono, E::error_app, {{"activo", "flag"}}, {{"activo", true}}},
        {"recargar_producto", M::sincrono, E::error_app, {}, Json::object()},
        {"salir_modo_tpv",
         M::asincrono,
         E::error_app,
         {{"desactivar", "flag"}},
         {{"desactivar", false}}},
        {"salir_quiosco", M::sincrono, E::texto, {}, Json::object()},
        {"sesion_actual",
         M::asincrono,
         E::error_app,
         {{"automatica", "optional flag"}},
         Json::object()},
        {"soluciones_publicas", M::asincrono, E::ninguna, {}, Json::object()},
        {"ultimo_producto", M::sincrono, E::ninguna, {}, Json::object()},
        {"ver_catalogo_en_la_web", M::sincrono, E::error_app, {}, Json::object()},
        {"window_backdrop_kind", M::sincrono, E::ninguna, {}, Json::object()},
        {"window_set_backdrop",
         M::sincrono,
         E::texto,
         {{"enabled", "flag"}, {"dark", "flag"}},
         {{"enabled", false}, {"dark", true}}},
        {"zoom_producto", M::sincrono, E::ninguna, {{"zoom", "number"}}, {{"zoom", 1.25}}},
    };
    // Returns a reference to the static table, so callers may hold it for as long as the test
    // runs.
    return tabla;
}

// An application as start-up leaves it, with its folders in a temporary folder.
struct Montada {
    // Declared before app so that it is constructed first: app's initializer reads
    // carpeta.carpetas(), and members are initialized in declaration order.
    prueba::CarpetaTemporal carpeta;
    // Registers the states that start-up registers; UnEstadoSinRegistrarLoRechazaElShell shows
    // what a command gets when they are missing.
    AplicacionEnMemoria app{carpeta.carpetas(), estados_iniciales()};
    Montada() {
        // Tests address vista("main") and invoke on "main", so this window must exist before any
        // call.
        app.anadir_ventana("main");
        // Without a dispatcher, invocar and the bridge would have no command to run.
        app.fijar_despachador(despachar_comando);
    }
    // A sign-in then ends at once instead of waiting for a browser.
    void sin_navegador() { app.abridor_en_memoria().fallos().fallar("abrir_direccion", "no"); }
};

// A reply handle that counts its uses and can hold the answer back until the test lets it go.
struct Testigo {
    std::mutex m;
    std::condition_variable cv;
    // Counts every call of the reply callback; the tests expect exactly one per call.
    int respuestas = 0;
    std::optional<Resultado> resultado;
    // Thread that gave the last answer; it is compared with the main thread's id to tell whether a
    // body answered inline or from a task.
    std::thread::id hilo;
    // Gate held shut until set_value; the shared future lets the callback wait on it while the
    // test keeps the promise.
    std::promise<void> paso;
    std::shared_future<void> puerta = paso.get_future().share();

    // The callback captures this, so the Testigo must outlive every Respuesta it hands out. With
    // retener set, the callback waits on the gate before taking the lock, so usos() can still be
    // read while an answer is held back.
    Respuesta respuesta(bool retener = false) {
        return Respuesta([this, retener](Resultado r) {
            if (retener) puerta.wait();
            std::lock_guard l(m);
            ++respuestas;
            resultado = std::move(r);
            hilo = std::this_thread::get_id();
            cv.notify_all();
        });
    }
    // Waits up to prueba::limite for at least one answer and aborts the process rather than hang a
    // test run. It returns a copy of the last result.
    Resultado esperar() {
        std::unique_lock l(m);
        if (!cv.wait_for(l, prueba::limite, [&] { return respuestas > 0; })) std::abort();
        return *resultado;
    }
    // Reads the count under the same lock the callback takes.
    int usos() {
        std::lock_guard l(m);
        return respuestas;
    }
};

// ASSERT on the size first so that indexing both tables by i stays in range; SCOPED_TRACE names
// the row on any failure.
TEST(Comandos, LaTablaTieneLosNombresConSusModosFormasYArgumentos) {
    const auto& tabla = tabla_de_comandos().filas();
    const auto& esperada = tabla_esperada();
    ASSERT_EQ(tabla.size(), esperada.size());
    for (std::size_t i = 0; i < esperada.size(); ++i) {
        SCOPED_TRACE(esperada[i].nombre);
        EXPECT_EQ(tabla[i].nombre, esperada[i].nombre);
        EXPECT_EQ(tabla[i].modo, esperada[i].modo);
        EXPECT_EQ(tabla[i].forma, esperada[i].forma);
        EXPECT_EQ(tabla[i].argumentos, esperada[i].argumentos);
    }
}

// The commands that open a prompt keep one call at a time, each on a thread of its own.
TEST(Comandos, LasQuePidenVerificacionVanDeUnaEnUna) {
    // Rows with a non-empty una_a_la_vez key are the serialized ones; each must also be marked
    // espera_larga, and the list must match in table order.
    std::vector<std::string_view> de_una_en_una;
    for (const auto& f : tabla_de_comandos().filas())
        if (!f.una_a_la_vez.empty()) {
            EXPECT_TRUE(f.espera_larga) << f.nombre;
            de_una_en_una.push_back(f.nombre);
        }
    EXPECT_EQ(de_una_en_una, (std::vector<std::string_view>{"desbloquear", "fijar_bloqueo",
                                                            "modo_tpv_fijar", "salir_modo_tpv"}));
}

// A row that no grant names would be refused to every page at run time, and a grant without a
// row names a command that nothing answers: each command is one row and one grant.
TEST(Comandos, CadaFilaTieneSuConcesionYCadaConcesionSuFila) {
    // Uses the table with add-ins, so rows named "plugin:..." are held to the same one-grant rule.
    std::set<std::string_view> filas, concedidas;
    for (const auto& f : tabla_con_complementos().filas())
        filas.insert(f.nombre);
    // A grant whose conjuntos is zero opens the command to no set, so it is treated as no grant.
    for (const auto& c : concesiones::permitidos())
        if (c.conjuntos != 0) concedidas.insert(c.clave);
    for (std::string_view nombre : filas)
        EXPECT_TRUE(concedidas.contains(nombre)) << "la fila " << nombre << " no tiene concesión";
    for (std::string_view clave : concedidas)
        EXPECT_TRUE(filas.contains(clave)) << "la concesión " << clave << " no tiene fila";
}

// A row is missing from the application's own table exactly when its name starts with "plugin:";
// no own command may take that prefix, and every prefixed name must come from the add-ins.
TEST(Comandos, LasOrdenesDelShellSonLasQueEmpiezanPorPlugin) {
    for (const auto& f : tabla_con_complementos().filas())
        EXPECT_EQ(tabla_de_comandos().buscar(f.nombre) == nullptr, f.nombre.starts_with("plugin:"))
            << f.nombre;
}

// sin_navegador makes login_quenlora fail at once instead of waiting, so every command in the loop
// answers within the limit.
TEST(Comandos, CadaNombreSeAtiendeConUnaSolaRespuestaPasandoPorLasConcesiones) {
    Montada m;
    m.sin_navegador();
    for (const auto& e : tabla_esperada()) {
        SCOPED_TRACE(e.nombre);
        Testigo testigo;
        std::thread::id principal;
        // The bridge reads the text of a page message, with the command under "comando" and its
        // arguments under "argumentos".
        const std::string mensaje = Json{{"comando", e.nombre}, {"argumentos", e.ejemplo}}.dump();
        // The page's own path: the bridge's reader, the grants, then the dispatcher.
        m.app.hilo_principal().ejecutar([&] {
            principal = std::this_thread::get_id();
            puente::recibir(m.app, m.app.vista("main"), mensaje, testigo.respuesta());
        });
        const Resultado r = testigo.esperar();
        // Only used to print the reply when an expectation fails.
        const std::string respuesta = r ? r->dump() : r.error().dump();
        // Any reply passes except the grants' refusal or the unknown-command text, so an argument
        // or body error still counts as the command being served.
        EXPECT_NE(r, Resultado(std::unexpected(Json(concesiones::texto_de_rechazo(e.nombre)))))
            << respuesta;
        EXPECT_NE(r, Resultado(std::unexpected(Json(argumentos::orden_desconocida(e.nombre)))))
            << respuesta;
        // A synchronous command answers from the main thread, as its body runs there.
        if (e.modo == M::sincrono) {
            EXPECT_EQ(testigo.hilo, principal);
        }
        // Draining the main thread before counting lets a late second answer, queued there, show
        // up as two uses.
        m.app.hilo_principal().esperar_vacio();
        EXPECT_EQ(testigo.usos(), 1);
    }
}

// Near misses: spaces on either side, case changes, a prefix, a suffix, the empty name, and one of
// 11 characters whose last is an embedded NUL.
TEST(Comandos, LosNombresParecidosNoSeAtienden) {
    Montada m;
    for (std::string nombre : std::vector<std::string>{
             "estado_app ", "Estado_app", "estado", "ESTADO_APP", " estado_app", "",
             "ajustes_leer_", std::string("estado_app\0", 11)}) {
        SCOPED_TRACE(nombre);
        Testigo testigo;
        Llamada ll{nombre, Json::object(), &m.app, m.app.vista("main"), testigo.respuesta()};
        // An unknown name makes the dispatcher return false without consuming the reply.
        EXPECT_FALSE(despachar_comando(ll));
        // The reply stays pending, so the caller still owns the answer for an unknown name.
        EXPECT_TRUE(ll.respuesta.pendiente());
        // The Llamada's name is left exactly as given, NUL included.
        EXPECT_EQ(ll.comando, nombre);
        // A page's call of such a name stops at the grants, which name none of them.
        EXPECT_EQ(prueba::invocar(m.app, nombre),
                  Resultado(std::unexpected(Json("Command " + nombre + " not allowed by ACL"))));
    }
}

TEST(Comandos, LosArgumentosSeLeenSegunSuTipo) {
    Montada m;
    m.sin_navegador();
    struct Caso {
        std::string comando;
        Json argumentos;
        // None: the body ran. Otherwise the start of the shell's rejection.
        std::optional<std::string> rechazo;
    };
    // Shared openings of the rejection texts. For example, 255 is accepted and 256 is rejected,
    // because a u8 holds 0 to 255.
    const std::string col = "invalid args `columnas` for command `fijar_columnas`: ";
    const std::string id = "invalid args `id` for command `abrir_documento`: ";
    // Optional arguments accept both a missing key and null, as ocultar_producto and otraCuenta
    // show; the u64 reader accepts 18446744073709551615, its largest value, but rejects 1.0, -3
    // and null.
    const Caso casos[] = {
        {"fijar_columnas", Json{{"columnas", 42}}, {}},
        {"fijar_columnas", Json{{"columnas", 255}}, {}},
        {"fijar_columnas", Json{{"columnas", 256}},
         col + "invalid value: integer `256`, expected u8"},
        {"fijar_columnas", Json{{"columnas", -1}},
         col + "invalid value: integer `-1`, expected u8"},
        {"fijar_columnas", Json{{"columnas", 42.5}},
         col + "invalid type: a floating point number, expected u8"},
        {"fijar_columnas", Json{{"columnas", "42"}}, col + "invalid type: a string, expected u8"},
        {"fijar_columnas", Json::object(), "command fijar_columnas missing required key columnas"},
        {"zoom_producto", Json{{"zoom", 1}}, {}},
        {"zoom_producto", Json{{"zoom", 1.0}}, {}},
        // Never fails: anything but a number reads as 1.0.
        {"zoom_producto", Json{{"zoom", "1"}}, {}},
        {"zoom_producto", Json::object(), {}},
        {"mover_producto", Json{{"zona", Json::array({0, 80, 800})}},
         "invalid args `zona` for command `mover_producto`: invalid length 3, expected struct "
         "Zona with 4 elements"},
        {"mover_producto", Json{{"zona", {{"x", 0}, {"y", 80}, {"ancho", "800"}, {"alto", 600}}}},
         "invalid args `zona` for command `mover_producto`: invalid type: a string, expected f64 "
         "in field `ancho`"},
        {"abrir_producto",
         Json{{"clave", "crm"}, {"zona", 5}, {"oscuro", false}, {"agente", "Mozilla/5.0"}},
         "invalid args `zona` for command `abrir_producto`: invalid type: an integer, expected "
         "struct Zona"},
        {"abrir_documento", Json{{"id", 1}}, {}},
        {"abrir_documento", Json{{"id", 18446744073709551615ull}}, {}},
        {"abrir_documento", Json{{"id", 1.0}},
         id + "invalid type: a floating point number, expected u64"},
        {"abrir_documento", Json{{"id", -3}}, id + "invalid value: integer `-3`, expected u64"},
        {"abrir_documento", Json{{"id", nullptr}}, id + "invalid type: null, expected u64"},
        {"ocultar_producto", Json::object(), {}},
        {"ocultar_producto", Json{{"secuencia", nullptr}}, {}},
        {"ocultar_producto", Json{{"secuencia", 7}}, {}},
        {"ocultar_producto", Json{{"secuencia", "7"}},
         "invalid args `secuencia` for command `ocultar_producto`: invalid type: a string, "
         "expected u64"},
        {"login_quenlora",
         Json{{"textos", Json::array({"t", "c", "e"})}, {"otraCuenta", nullptr}},
         {}},
        {"login_quenlora", Json{{"textos", Json::object()}},
         "invalid args `textos` for command `login_quenlora`: missing field `titulo`"},
        {"login_quenlora", Json{{"otraCuenta", true}},
         "command login_quenlora missing required key textos"},
        {"login_quenlora", Json{{"textos", "t"}},
         "invalid args `textos` for command `login_quenlora`: invalid type: a string, expected "
         "struct TextosDeVuelta"},
        {"window_set_backdrop", Json{{"enabled", true}},
         "command window_set_backdrop missing required key dark"},
        {"window_set_backdrop", Json{{"enabled", "si"}, {"dark", 1}},
         "invalid args `enabled` for command `window_set_backdrop`: invalid type: a string, "
         "expected a boolean"},
        {"ajustes_guardar", Json{{"ajustes", {{"tema", 5}}}},
         "invalid args `ajustes` for command `ajustes_guardar`: "},
        {"ajustes_guardar", Json{{"ajustes", 5}},
         "invalid args `ajustes` for command `ajustes_guardar`: "},
        {"abrir_cajon", Json::array({1, 2}), {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comando + " " + c.argumentos.dump());
        // invocar returns a future; prueba::obtener waits for it to finish.
        auto futuro = m.app.invocar("main", c.comando, c.argumentos);
        Resultado r = prueba::obtener(futuro);
        if (!c.rechazo) {
            // The body ran: an answer, an ErrorApp of the body, or the till-page guard that a
            // till command runs first.
            EXPECT_TRUE(r || r.error().is_object() || r.error() == Json(fuera_de_la_caja))
                << (r ? r->dump() : r.error().dump());
            continue;
        }
        ASSERT_FALSE(r);
        // Checked before get<std::string> so that a non-string error fails the assertion instead
        // of throwing.
        ASSERT_TRUE(r.error().is_string()) << r.error().dump();
        EXPECT_TRUE(r.error().get<std::string>().starts_with(*c.rechazo)) << r.error().dump();
    }
}

// The in-memory double hands a call's value over as it is, with no text reader to limit its
// depth: the argument readers must read a record argument where it lies, never copy it.
TEST(Comandos, UnRegistroAnidadoSinFinSeAtiendeSinCopiarlo) {
    // Each record argument is given a value nested 100000 levels deep; the reader must reject it
    // with the usual invalid-args text.
    Montada m;
    const struct {
        const char* comando;
        const char* clave;
    } casos[] = {
        {"imprimir_documento", "documento"}, {"elegir_impresora", "conexion"},
        {"mover_producto", "zona"},          {"ajustes_guardar", "ajustes"},
        {"login_quenlora", "textos"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comando);
        Json argumentos = Json::object();
        // Placed under the command's record key, so the reader of that key meets the deep value.
        argumentos[c.clave] = prueba::documento_anidado(100'000);
        // Straight to the dispatcher: a page's message this deep stops at the bridge's reader.
        Testigo testigo;
        // Dispatched on the main thread, as a page's call would be; the argument object is moved
        // into the Llamada, and it is rebuilt on each pass of the loop.
        m.app.hilo_principal().ejecutar([&] {
            Llamada ll{c.comando, std::move(argumentos), &m.app, m.app.vista("main"),
                       testigo.respuesta()};
            // True only means the name was found; the rejection comes through the reply.
            EXPECT_TRUE(despachar_comando(ll));
        });
        const Resultado r = testigo.esperar();
        ASSERT_FALSE(r);
        // The prefix names both the key and the command, so the deep value reached that key's
        // reader and no earlier check.
        EXPECT_TRUE(r.error().get<std::string>().starts_with(
            "invalid args `" + std::string(c.clave) + "` for command `" + c.comando + "`: "))
            << r.error().get<std::string>();
    }
}

// The retained reply blocks whoever answers until the gate opens. If the dispatcher answered
// inline on this thread it would never return, because the gate is opened only afterwards.
TEST(Comandos, UnaOrdenAsincronaConArgumentoMaloSeRechazaDespuesDeVolver) {
    Montada m;
    Testigo testigo;
    Llamada ll{"desbloquear", Json{{"mensaje", 5}}, &m.app, m.app.vista("main"),
               testigo.respuesta(/*retener=*/true)};
    // This thread plays the main thread: the dispatcher comes back before the task answers.
    EXPECT_TRUE(despachar_comando(ll));
    // No answer before the gate opens, which shows that argument reading for this asynchronous
    // command happens in its task.
    EXPECT_EQ(testigo.usos(), 0);
    testigo.paso.set_value();
    Resultado r = testigo.esperar();
    EXPECT_EQ(r, Resultado(std::unexpected(Json("invalid args `mensaje` for command `desbloquear`: "
                                                "invalid type: an integer, expected a string"))));
    // The rejection came from a thread other than the caller's.
    EXPECT_NE(testigo.hilo, std::this_thread::get_id());
}

// The missing texto is rejected before the body runs, so no log file is created; with texto the
// reply is null and the file exists under the registros folder.
TEST(Comandos, AnotarRegistroSinTextoNoEscribeNada) {
    Montada m;
    Resultado r = prueba::invocar(m.app, "anotar_registro", {{"origen", "interfaz"}});
    EXPECT_EQ(
        r, Resultado(std::unexpected(Json("command anotar_registro missing required key texto"))));
    EXPECT_FALSE(std::filesystem::exists(*m.app.carpetas().registros / "quenlora.log"));
    EXPECT_EQ(
        prueba::invocar(m.app, "anotar_registro", {{"origen", "interfaz"}, {"texto", "hola"}}),
        Resultado(Json(nullptr)));
    EXPECT_TRUE(std::filesystem::exists(*m.app.carpetas().registros / "quenlora.log"));
}

// The unknown key "extra" is ignored, and a fresh application reads the default Ajustes.
TEST(Comandos, LosAjustesSeLeenYSeGuardanPorElDespachador) {
    Montada m;
    Resultado leidos = prueba::invocar(m.app, "ajustes_leer", {{"extra", 1}});
    ASSERT_TRUE(leidos);
    EXPECT_EQ(*leidos, ajustes_a_json(Ajustes{}));
    Json cambiados = ajustes_a_json(Ajustes{});
    cambiados["cerrarEnBandeja"] = false;
    cambiados["zoomUi"] = 1.25;
    Resultado guardados = prueba::invocar(m.app, "ajustes_guardar", {{"ajustes", cambiados}});
    ASSERT_TRUE(guardados) << guardados.error().dump();
    // After saving, reading returns the same object that ajustes_guardar answered with, so the
    // saved values are the ones kept.
    EXPECT_EQ(prueba::invocar(m.app, "ajustes_leer"), guardados);
    EXPECT_FALSE((*guardados)["cerrarEnBandeja"].get<bool>());
}

// The body looks up the view labelled "producto-" plus the active key. With no active key, or with
// no such view, it answers null; once the view exists it asks it for focus, and a focus failure
// comes back as an internal ErrorApp.
TEST(Comandos, EnfocarProductoDaElTecladoALaVistaDelProductoActivo) {
    Montada m;
    auto productos = m.app.estado<Productos>();
    // No active product: nothing to do.
    EXPECT_EQ(prueba::invocar(m.app, "enfocar_producto"), Resultado(Json(nullptr)));
    // Active product whose view is already closed.
    productos->vistas.con([](EstadoDeVistas& v) { v.activo = "crm"; });
    EXPECT_EQ(prueba::invocar(m.app, "enfocar_producto"), Resultado(Json(nullptr)));
    DescripcionVista d;
    d.etiqueta = "producto-crm";
    ASSERT_TRUE(m.app.crear_vista(*m.app.ventana("main"), d));
    auto vista = m.app.vista_en_memoria("producto-crm");
    EXPECT_EQ(prueba::invocar(m.app, "enfocar_producto"), Resultado(Json(nullptr)));
    EXPECT_EQ(vista->bitacora().operaciones(), std::vector<std::string>{"enfocar"});
    vista->fallos().fallar("enfocar", "la vista no acepta el foco");
    EXPECT_EQ(prueba::invocar(m.app, "enfocar_producto"),
              Resultado(std::unexpected(
                  serializar_error_app(ErrorApp::interno("la vista no acepta el foco")))));
}

// Built without estados_iniciales, so the Productos state is not registered and the shell refuses
// the command before its body runs.
TEST(Comandos, UnEstadoSinRegistrarLoRechazaElShell) {
    prueba::CarpetaTemporal carpeta;
    AplicacionEnMemoria app(carpeta.carpetas());
    app.anadir_ventana("main");
    app.fijar_despachador(despachar_comando);
    EXPECT_EQ(prueba::invocar(app, "enfocar_producto"),
              Resultado(std::unexpected(
                  Json("state not managed for field `productos` on command `enfocar_producto`"))));
}

// Without the variable, the default address is opened. With QUENLORA_PANEL_URL set to a base
// ending in "//", the trailing slashes collapse to one before "contratar". When opening fails, the
// error is an internal ErrorApp that carries the opener's message.
TEST(Comandos, VerCatalogoEnLaWebAbreLaPaginaParaContratar) {
    Montada m;
    auto& abridor = m.app.abridor_en_memoria();
    EXPECT_EQ(prueba::invocar(m.app, "ver_catalogo_en_la_web"), Resultado(Json(nullptr)));
    m.app.sistema_en_memoria().fijar_variable("QUENLORA_PANEL_URL", "https://panel.prueba/base//");
    EXPECT_EQ(prueba::invocar(m.app, "ver_catalogo_en_la_web"), Resultado(Json(nullptr)));
    EXPECT_EQ(abridor.bitacora().operaciones(),
              (std::vector<std::string>{"abrir_direccion https://panel.quenlora.example/contratar",
                                        "abrir_direccion https://panel.prueba/base/contratar"}));
    abridor.fallos().fallar("abrir_direccion", "sin navegador");
    Resultado r = prueba::invocar(m.app, "ver_catalogo_en_la_web");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().dump(), R"({"kind":"interno","message":"error interno: no se pudo abrir )"
                                R"(el navegador: sin navegador"})");
}

// A Respuesta destroyed without being called answers on its own, once, with the "finished without
// an answer" rejection.
TEST(Comandos, UnaRespuestaAbandonadaRechazaLaLlamada) {
    Testigo testigo;
    { Respuesta r = testigo.respuesta(); }
    EXPECT_EQ(testigo.esperar(),
              Resultado(std::unexpected(Json("la orden terminó sin respuesta"))));
    EXPECT_EQ(testigo.usos(), 1);
}

} // namespace
} // namespace quenlora
