#include "espacio/catalogo.hpp"

#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoyo_espacio.hpp"
#include "dobles/autoridad_de_prueba.hpp"
#include "dobles/servidor_de_prueba.hpp"

namespace quenlora {
namespace {

using prueba::invocar;
using prueba::RespuestaDePrueba;

// The workspace with the panel double over TLS as its web panel.
struct ConPanel : prueba::ConEspacio {
    prueba::AutoridadDePrueba autoridad;
    prueba::ServidorDePrueba panel{autoridad};
    ConPanel() {
        OpcionesClienteHttp opciones;
        opciones.raices_pem = autoridad.certificado_pem();
        app.fijar_cliente_http(*ClienteHttp::crear(opciones));
        app.sistema_en_memoria().fijar_variable("QUENLORA_PANEL_URL", panel.origen());
    }
    std::size_t pedidas(const std::string& ruta) const {
        std::size_t n = 0;
        for (const auto& p : panel.peticiones())
            n += p.ruta == ruta;
        return n;
    }
};

constexpr const char* ruta_catalogo = "/api/publico/catalogo";
constexpr const char* ruta_soluciones = "/api/publico/soluciones";

RespuestaDePrueba respuesta(std::string cuerpo, std::string tipo = "application/json",
                            int estado = 200) {
    RespuestaDePrueba r;
    r.estado = estado;
    if (!tipo.empty()) r.cabeceras = {{"Content-Type", tipo}};
    r.cuerpo = std::move(cuerpo);
    return r;
}

const std::string catalogo_valido =
    R"({"productos":[{"clave":"crm","nombre":" CRM ","resumen":"Clientes"},{"clave":"tareas","nombre":"Tareas"}]})";
const Json catalogo_respondido = Json::parse(
    R"([{"clave":"crm","nombre":"CRM","resumen":"Clientes"},{"clave":"tareas","nombre":"Tareas","resumen":null}])");

TEST(Catalogo, UnaListaSeGuardaSeiscientosSegundosEnElRelojDePrueba) {
    ConPanel c;
    c.panel.responder("GET", ruta_catalogo, respuesta(catalogo_valido));
    EXPECT_EQ(invocar(c.app, "catalogo_publico"), Resultado(catalogo_respondido));
    c.app.reloj_monotono().avanzar(std::chrono::seconds(599));
    EXPECT_EQ(invocar(c.app, "catalogo_publico"), Resultado(catalogo_respondido));
    EXPECT_EQ(c.pedidas(ruta_catalogo), 1u);
    c.app.reloj_monotono().avanzar(std::chrono::seconds(1));
    c.panel.responder("GET", ruta_catalogo, respuesta("{}"));
    // Stale and the panel fails: the old list is answered, and the next call asks again.
    EXPECT_EQ(invocar(c.app, "catalogo_publico"), Resultado(catalogo_respondido));
    EXPECT_EQ(invocar(c.app, "catalogo_publico"), Resultado(catalogo_respondido));
    EXPECT_EQ(c.pedidas(ruta_catalogo), 3u);
    const auto pedida = c.panel.peticiones().front();
    EXPECT_EQ(pedida.cabecera("Authorization"), std::nullopt);
    EXPECT_EQ(pedida.cabecera("Cookie"), std::nullopt);
}

TEST(Catalogo, SoloUnaRespuesta200ConTipoJsonYDentroDelLimiteLlenaLaLista) {
    const struct {
        RespuestaDePrueba r;
        bool llena;
    } casos[] = {
        {respuesta(catalogo_valido, "application/json; charset=utf-8"), true},
        {respuesta(catalogo_valido, "application/problem+json"), true},
        {respuesta(catalogo_valido, "text/html"), false},
        {respuesta(catalogo_valido, "APPLICATION/JSON"), false},
        {respuesta(catalogo_valido, "application/json\x01"), false},
        {respuesta(catalogo_valido, ""), false},
        {respuesta(catalogo_valido, "application/json", 201), false},
        {respuesta(catalogo_valido + std::string(524288, ' ')), false},
        {respuesta(R"([{"clave":"crm","nombre":"CRM"}])"), false},
        {respuesta(R"({"productos":[{"clave":"CRM","nombre":"CRM"}]})"), false},
    };
    for (const auto& caso : casos) {
        ConPanel c;
        c.panel.responder("GET", ruta_catalogo, caso.r);
        EXPECT_EQ(invocar(c.app, "catalogo_publico"),
                  Resultado(caso.llena ? catalogo_respondido : Json::array()))
            << caso.r.cabeceras.size() << " " << caso.r.cuerpo.size();
        if (caso.llena) continue;
        // With a list stored earlier, a bad answer leaves it as it was.
        c.panel.responder("GET", ruta_catalogo, respuesta(catalogo_valido));
        EXPECT_EQ(invocar(c.app, "catalogo_publico"), Resultado(catalogo_respondido));
        c.app.reloj_monotono().avanzar(std::chrono::seconds(600));
        c.panel.responder("GET", ruta_catalogo, caso.r);
        EXPECT_EQ(invocar(c.app, "catalogo_publico"), Resultado(catalogo_respondido));
    }
}

TEST(Catalogo, LlamadasALaVezHacenUnaSolaPeticionSiLaPrimeraSaleBien) {
    ConPanel c;
    auto retenida = respuesta(catalogo_valido);
    retenida.retener = prueba::Retencion::respuesta;
    c.panel.encolar("GET", ruta_catalogo, retenida);
    auto primera = c.app.invocar("main", "catalogo_publico");
    ASSERT_TRUE(c.panel.esperar_retenidas(1));
    auto segunda = c.app.invocar("main", "catalogo_publico");
    c.panel.liberar();
    EXPECT_EQ(prueba::obtener(primera), Resultado(catalogo_respondido));
    EXPECT_EQ(prueba::obtener(segunda), Resultado(catalogo_respondido));
    EXPECT_EQ(c.pedidas(ruta_catalogo), 1u);

    // When the first fails, the second asks for itself.
    ConPanel d;
    auto fallida = respuesta("", "", 503);
    fallida.retener = prueba::Retencion::respuesta;
    d.panel.encolar("GET", ruta_catalogo, fallida);
    d.panel.responder("GET", ruta_catalogo, respuesta(catalogo_valido));
    primera = d.app.invocar("main", "catalogo_publico");
    ASSERT_TRUE(d.panel.esperar_retenidas(1));
    segunda = d.app.invocar("main", "catalogo_publico");
    d.panel.liberar();
    EXPECT_EQ(prueba::obtener(primera), Resultado(Json::array()));
    EXPECT_EQ(prueba::obtener(segunda), Resultado(catalogo_respondido));
    EXPECT_EQ(d.pedidas(ruta_catalogo), 2u);
}

std::string producto(const std::string& clave, const std::string& nombre) {
    return json::compacto(Json{{"clave", clave}, {"nombre", nombre}});
}

TEST(Catalogo, CadaElementoSeValidaYSoloCuentanLosCincuentaPrimeros) {
    std::string sesenta = R"({"productos":[)";
    for (int i = 0; i < 60; ++i)
        sesenta += (i ? "," : "") + producto("p" + std::to_string(i), "P");
    sesenta += "]}";
    auto leidos = leer_catalogo(sesenta);
    ASSERT_TRUE(leidos);
    EXPECT_EQ(leidos->size(), 50u);
    EXPECT_EQ(leidos->back().clave, "p49");

    std::string tarde = R"({"productos":[)";
    for (int i = 0; i < 50; ++i)
        tarde += producto("MAL", "P") + ",";
    tarde += producto("bien", "P") + "]}";
    EXPECT_EQ(leer_catalogo(tarde), std::nullopt);

    const std::string mezcla =
        "{\"productos\":[" + producto("Crm", "a") + "," + producto(std::string(41, 'a'), "b") +
        "," + producto("largo", std::string(61, 'n')) + "," +
        producto("ok_1-x", std::string(60, 'n')) + "," + producto("ok_1-x", "otro") + "," +
        producto("ctl", "a\tb") + "," + R"({"clave":"res","nombre":"  Res  ","resumen":")" +
        std::string(401, 'r') + R"("},)" + R"({"clave":"res2","nombre":"R","resumen":7},)" +
        R"({"clave":7,"nombre":"x"},"texto",null]})";
    EXPECT_EQ(leer_catalogo(mezcla),
              (std::vector<EntradaCatalogo>{{"ok_1-x", std::string(60, 'n'), std::nullopt},
                                            {"res", "Res", std::nullopt},
                                            {"res2", "R", std::nullopt}}));

    EXPECT_EQ(limpiar_texto_publico(" \u00a0Año\u2003", 3), "Año");
    EXPECT_EQ(limpiar_texto_publico("Año", 2), std::nullopt);
    EXPECT_EQ(limpiar_texto_publico("   ", 10), std::nullopt);
    EXPECT_EQ(limpiar_texto_publico("a\u0085b", 10), std::nullopt);
}

TEST(Catalogo, LasSolucionesVienenDelCrmSinGuionesYHastaDoscientas) {
    std::string muchas = "[";
    for (int i = 0; i < 250; ++i)
        muchas +=
            (i ? "," : "") + json::compacto(Json{{"id", "s" + std::to_string(i)}, {"nombre", "S"}});
    muchas += "]";
    auto leidas = leer_soluciones(muchas);
    ASSERT_TRUE(leidas);
    EXPECT_EQ(leidas->size(), 200u);
    EXPECT_EQ(
        leer_soluciones(
            R"([{"id":"con-guion","nombre":"x"},{"id":"a","nombre":" A "},{"id":"a","nombre":"B"}])"),
        (std::vector<Solucion>{{"a", "A"}}));
    EXPECT_EQ(leer_soluciones(R"({"soluciones":[]})"), std::nullopt);

    ConPanel c;
    c.panel.responder("GET", ruta_soluciones,
                      respuesta(R"([{"id":"tpv","nombre":"TPV","extra":1}])"));
    auto listas = c.app.estado<ListasPublicas>();
    const std::string direccion = c.panel.origen() + ruta_soluciones;
    const Json esperada = Json::parse(R"([{"id":"tpv","nombre":"TPV"}])");
    EXPECT_EQ(soluciones_publicas(c.app, *listas, direccion), esperada);
    EXPECT_EQ(soluciones_publicas(c.app, *listas, direccion), esperada);
    EXPECT_EQ(c.pedidas(ruta_soluciones), 1u);
    EXPECT_EQ(direccion_de_soluciones(), "https://crm.quenlora.example/api/publico/soluciones");
    // The command, on the built-in address, answers the same stored list without asking.
    EXPECT_EQ(invocar(c.app, "soluciones_publicas"), Resultado(esperada));
}

TEST(Catalogo, LaPaginaDeContratarSeAbreEnElNavegador) {
    ConPanel c;
    EXPECT_EQ(invocar(c.app, "ver_catalogo_en_la_web"), Resultado(Json(nullptr)));
    EXPECT_EQ(c.app.abridor_en_memoria().bitacora().operaciones(),
              std::vector<std::string>{"abrir_direccion " + c.panel.origen() + "/contratar"});
    c.app.abridor_en_memoria().fallos().fallar("abrir_direccion", "sin navegador");
    EXPECT_EQ(invocar(c.app, "ver_catalogo_en_la_web"),
              prueba::error_interno("no se pudo abrir el navegador: sin navegador"));
}

} // namespace
} // namespace quenlora
