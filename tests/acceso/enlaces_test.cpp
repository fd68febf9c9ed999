#include "acceso/enlaces.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoyo_acceso.hpp"

namespace quenlora {
namespace {

// Every case is meant to be a well-formed URL, so text that fails to parse fails the test itself;
// any refusal that is being tested must come from leer_enlace.
std::optional<Enlace> leer(const std::string& texto) {
    auto direccion = url::analizar(texto);
    EXPECT_TRUE(direccion) << texto;
    if (!direccion) return std::nullopt;
    return leer_enlace(*direccion);
}

// The link read from `texto` is `esperado`, of that form, or there is none.
template <class Forma>
void comprobar(const std::string& texto, const std::optional<Forma>& esperado) {
    SCOPED_TRACE(texto);
    auto leido = leer(texto);
    if (!esperado) {
        EXPECT_FALSE(leido);
        return;
    }
    ASSERT_TRUE(leido);
    // Asserted before std::get, so a link of the other form fails the test instead of throwing
    // bad_variant_access.
    ASSERT_TRUE(std::holds_alternative<Forma>(*leido));
    EXPECT_EQ(std::get<Forma>(*leido), *esperado);
}

// Builds an expected open link; leaving ruta out means the link carries no path.
EnlaceAbrir abrir(std::string clave, std::optional<std::string> ruta = std::nullopt) {
    return {std::move(clave), std::move(ruta)};
}

// The cases define the key as lower-case letters, digits, "_" and "-", at most 40 characters. A
// single trailing slash is allowed, and the host must be exactly "abrir". The ruta is at most 1000
// bytes and must start with exactly one "/". After form-decoding it must contain no dot segment
// and no double-escaped dot, slash or backslash. Several separator and space characters are
// refused, while a plain UTF-8 letter is accepted. The parameter name itself is decoded, so
// "rut%61" counts as "ruta", and "rutas" is ignored.
TEST(Enlaces, UnEnlaceDeAbrirDaLaClaveYLaRutaSoloSiTodoEsValido) {
    const std::string clave40(40, 'a');
    // "/" plus 999 characters makes exactly 1000 bytes, the largest path accepted; one more byte
    // is refused.
    const std::string ruta1000 = "/" + std::string(999, 'r');
    const struct {
        std::string enlace;
        std::optional<EnlaceAbrir> esperado;
    } casos[] = {
        {"quenlora://abrir/crm", abrir("crm")},
        {"quenlora://abrir/crm/", abrir("crm")},
        {"quenlora://abrir/mi_crm-2", abrir("mi_crm-2")},
        {"quenlora://abrir/" + clave40, abrir(clave40)},
        {"quenlora://abrir/" + clave40 + "a", std::nullopt},
        {"quenlora://abrir/crm/x", std::nullopt},
        // An empty second segment ends the key; what follows it is not read.
        {"quenlora://abrir/crm//x", abrir("crm")},
        {"quenlora://abrir/CRM", std::nullopt},
        {"quenlora://abrir/", std::nullopt},
        {"quenlora://abrir", std::nullopt},
        {"quenlora://abrir?ruta=/x", std::nullopt},
        // The scheme is read without regard to case; the host, not a domain, keeps its case.
        {"QUENLORA://abrir/crm", abrir("crm")},
        {"quenlora://ABRIR/crm", std::nullopt},
        {"quenlora://Abrir/crm", std::nullopt},
        // Dot segments are gone after parsing, the escaped ones too.
        {"quenlora://abrir/x/../crm", abrir("crm")},
        {"quenlora://abrir/crm/./", abrir("crm")},
        {"quenlora://abrir/crm/%2e%2E/tareas", abrir("tareas")},
        // The key is read as written, never decoded.
        {"quenlora://abrir/%63rm", std::nullopt},
        {"quenlora://abrir/cr%20m", std::nullopt},
        {"quenlora://abrir/cr m", std::nullopt},
        {"quenlora:abrir/crm", std::nullopt},
        {"quenlora:///abrir/crm", std::nullopt},
        {"quenlora://otro/crm", std::nullopt},
        {"https://abrir/crm", std::nullopt},
        {"quenloras://abrir/crm", std::nullopt},
        // The page inside the product, form-decoded and then checked.
        {"quenlora://abrir/crm?ruta=%2Fclientes%3Fid%3D7", abrir("crm", "/clientes?id=7")},
        {"quenlora://abrir/crm/?ruta=/clientes", abrir("crm", "/clientes")},
        {"quenlora://abrir/crm?ruta=/", abrir("crm", "/")},
        {"quenlora://abrir/crm?ruta=" + ruta1000, abrir("crm", ruta1000)},
        {"quenlora://abrir/crm?ruta=" + ruta1000 + "r", std::nullopt},
        {"quenlora://abrir/crm?ruta=//otro", std::nullopt},
        {"quenlora://abrir/crm?ruta=/a/../b", std::nullopt},
        {"quenlora://abrir/crm?ruta=/a%252e", std::nullopt},
        {"quenlora://abrir/crm?ruta=/a%252F", std::nullopt},
        {"quenlora://abrir/crm?ruta=/a%255c", std::nullopt},
        {"quenlora://abrir/crm?ruta=/a+b", std::nullopt},
        {"quenlora://abrir/crm?ruta=/a@b", std::nullopt},
        {"quenlora://abrir/crm?ruta=/a%23b", std::nullopt},
        {"quenlora://abrir/crm?ruta=/a%5Cb", std::nullopt},
        {"quenlora://abrir/crm?ruta=/a:%2F%2Fb", std::nullopt},
        {"quenlora://abrir/crm?ruta=/a%0Ab", std::nullopt},
        {"quenlora://abrir/crm?ruta=/a%C2%85b", std::nullopt},
        {"quenlora://abrir/crm?ruta=/a%C2%A0b", std::nullopt},
        {"quenlora://abrir/crm?ruta=/a%E3%80%80b", std::nullopt},
        {"quenlora://abrir/crm?ruta=clientes", std::nullopt},
        {"quenlora://abrir/crm?ruta=", std::nullopt},
        {"quenlora://abrir/crm?ruta", std::nullopt},
        {"quenlora://abrir/crm?ruta=/a%C3%B1o", abrir("crm", "/a\xC3\xB1o")},
        // Only the first "ruta" counts; a refused one refuses the whole link.
        {"quenlora://abrir/crm?ruta=/ok&ruta=//malo", abrir("crm", "/ok")},
        {"quenlora://abrir/crm?ruta=//malo&ruta=/ok", std::nullopt},
        {"quenlora://abrir/crm?otra=1&rut%61=/x", abrir("crm", "/x")},
        {"quenlora://abrir/crm?rutas=//malo", abrir("crm")},
    };
    for (const auto& c : casos)
        comprobar(c.enlace, c.esperado);
}

TEST(Enlaces, UnEnlaceDeEscanearSeLeeConSusReglas) {
    // "/" plus 199 characters makes exactly 200 bytes, the largest fragment accepted in the return
    // path.
    const std::string fragmento200 = "/" + std::string(199, 'f');
    using V = std::vector<std::string>;
    // The link must have no path beyond an optional "/", and volver is required and must pass the
    // path rules. After an escaped "#", the fragment must start with "/" and is checked apart from
    // the path, which is why "@" passes only there. param defaults to "codigo" and takes 1 to 20
    // characters; the cases refuse capitals, digits and the names "error" and "cancelado". An
    // empty formatos gives an empty list.
    const struct {
        std::string enlace;
        std::optional<EnlaceEscanear> esperado;
    } casos[] = {
        {"quenlora://escanear?volver=/caja", EnlaceEscanear{"/caja", "codigo", {}}},
        {"quenlora://escanear/?volver=/caja&param=ean&formatos=",
         EnlaceEscanear{"/caja", "ean", {}}},
        {"quenlora://escanear/x?volver=/caja", std::nullopt},
        {"quenlora://escanear", std::nullopt},
        {"quenlora://escanear?param=ean", std::nullopt},
        {"quenlora://escanear?volver=//otro", std::nullopt},
        // The fragment of the way back.
        {"quenlora://escanear?volver=/caja%23/", EnlaceEscanear{"/caja#/", "codigo", {}}},
        {"quenlora://escanear?volver=/caja%23/ticket@1",
         EnlaceEscanear{"/caja#/ticket@1", "codigo", {}}},
        {"quenlora://escanear?volver=/caja%23" + fragmento200,
         EnlaceEscanear{"/caja#" + fragmento200, "codigo", {}}},
        {"quenlora://escanear?volver=/caja%23" + fragmento200 + "f", std::nullopt},
        {"quenlora://escanear?volver=/caja%23", std::nullopt},
        {"quenlora://escanear?volver=/caja%23x", std::nullopt},
        {"quenlora://escanear?volver=/caja%23//x", std::nullopt},
        {"quenlora://escanear?volver=/caja%23/a..b", std::nullopt},
        {"quenlora://escanear?volver=/caja%23/a://b", std::nullopt},
        {"quenlora://escanear?volver=/caja%23/a+b", std::nullopt},
        {"quenlora://escanear?volver=/caja%23/a%23b", std::nullopt},
        {"quenlora://escanear?volver=/caja%23/a%5Cb", std::nullopt},
        {"quenlora://escanear?volver=/ca@ja%23/", std::nullopt},
        // The name of the result's query pair.
        {"quenlora://escanear?volver=/caja&param=mi_codigo",
         EnlaceEscanear{"/caja", "mi_codigo", {}}},
        {"quenlora://escanear?volver=/caja&param=" + std::string(20, 'p'),
         EnlaceEscanear{"/caja", std::string(20, 'p'), {}}},
        {"quenlora://escanear?volver=/caja&param=" + std::string(21, 'p'), std::nullopt},
        {"quenlora://escanear?volver=/caja&param=error", std::nullopt},
        {"quenlora://escanear?volver=/caja&param=cancelado", std::nullopt},
        {"quenlora://escanear?volver=/caja&param=Codigo", std::nullopt},
        {"quenlora://escanear?volver=/caja&param=cod1", std::nullopt},
        {"quenlora://escanear?volver=/caja&param=", std::nullopt},
        // Symbologies: trimmed, lower-cased, empty pieces dropped, repeats kept, at most 8.
        {"quenlora://escanear?volver=/caja&formatos=QR%20,%20ean13,,",
         EnlaceEscanear{"/caja", "codigo", V{"qr", "ean13"}}},
        {"quenlora://escanear?volver=/caja&formatos=qr,%E3%80%80qr%C2%A0",
         EnlaceEscanear{"/caja", "codigo", V{"qr", "qr"}}},
        {"quenlora://escanear?volver=/caja&formatos=qr,itf,ean8,upca,upce,ean13,aztec,code39",
         EnlaceEscanear{"/caja", "codigo",
                        V{"qr", "itf", "ean8", "upca", "upce", "ean13", "aztec", "code39"}}},
        {"quenlora://escanear?volver=/caja&formatos=qr,itf,ean8,upca,upce,ean13,aztec,code39,"
         "code93",
         std::nullopt},
        {"quenlora://escanear?volver=/caja&formatos=qr,ean14", std::nullopt},
        {"quenlora://escanear?volver=/caja&formatos=q%20r", std::nullopt},
        // Only the first pair of each name counts.
        {"quenlora://escanear?volver=/a&volver=//b&param=x&param=error&formatos=qr&formatos=no",
         EnlaceEscanear{"/a", "x", V{"qr"}}},
    };
    // Each case goes through the same checker as the open links, with the scan form expected.
    for (const auto& c : casos)
        comprobar(c.enlace, c.esperado);
}

// Each banned piece is wrapped as "/a" + piece + "b", so it is tested in the middle of a path, not
// at either end.
TEST(Enlaces, LasRutasSegurasRechazanCadaCaracterVetado) {
    // Characters that the link table cannot carry unchanged through a URL.
    for (std::string_view malo :
         {"\t", "\x7F", "\xC2\x9F", "\xE1\x9A\x80", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xAF",
          "\xE2\x81\x9F", "\\", "#", "@", "..", "://", "%2E", "%2f", "%5C"}) {
        SCOPED_TRACE(malo);
        EXPECT_FALSE(validar_ruta_relativa("/a" + std::string(malo) + "b"));
    }
    // Colons, escapes of ordinary characters and a query part all pass the path check.
    EXPECT_TRUE(validar_ruta_relativa("/a:b/%20?x=1&y=%41"));
    // A byte that is not valid UTF-8 is refused as well.
    EXPECT_FALSE(validar_ruta_relativa("/a\xFF"));
    // The fragment check differs from the path check in "@" alone.
    EXPECT_FALSE(tiene_caracter_vetado("/a@b"));
    for (std::string_view malo : {"\\", "#", " ", "\n", "\xC2\x85"})
        EXPECT_TRUE(tiene_caracter_vetado("/a" + std::string(malo))) << malo;
}

// Each test starts with the Pendiente state managed and a "main" window set to a state that the
// open-link test then expects to change to shown, restored and focused.
class EnlacesRecibidos : public ::testing::Test {
  protected:
    EnlacesRecibidos() {
        app.estados().gestionar(std::make_shared<Pendiente>());
        principal = app.anadir_ventana("main");
        principal->fijar_estado(false, true, false);
    }
    void recibir(const Json& carga) {
        // atender_enlaces_recibidos is always run through the main thread's executor, as every
        // caller in these tests does.
        app.hilo_principal().ejecutar([&] { atender_enlaces_recibidos(app, carga); });
    }
    // Reads the stored link without taking it, unlike the enlace_pendiente command, which empties
    // it.
    std::optional<EnlaceAbrir> pendiente() { return app.estado<Pendiente>()->enlace.copia(); }
    // Collects the payloads of every "abrir-producto" emission, each of which must be a broadcast
    // with no target window.
    std::vector<Json> avisos_de_abrir() {
        std::vector<Json> r;
        for (auto& e : app.emisiones())
            if (e.evento == "abrir-producto") {
                EXPECT_FALSE(e.destino);
                r.push_back(e.carga);
            }
        return r;
    }

    memoria::AplicacionEnMemoria app;
    std::shared_ptr<memoria::VentanaEnMemoria> principal;
};

TEST_F(EnlacesRecibidos, UnEnlaceDeAbrirQuedaPendienteTraeLaVentanaYSeAnuncia) {
    // The interface answers the event by taking the link: it must already be there.
    std::vector<Json> visto_al_emitir;
    // The listener reads the pending link while the event is being emitted, which proves the link
    // was stored before the event fired.
    app.escuchar("abrir-producto", [&](const Json&) {
        visto_al_emitir.push_back(enlace_pendiente(*app.estado<Pendiente>()));
    });
    recibir(Json::array({"quenlora://abrir/crm?ruta=%2Fclientes"}));
    const Json esperado = Json::parse(R"({"clave":"crm","ruta":"/clientes"})");
    EXPECT_EQ(visto_al_emitir, std::vector<Json>{esperado});
    EXPECT_EQ(json::compacto(avisos_de_abrir().at(0)), R"({"clave":"crm","ruta":"/clientes"})");
    EXPECT_TRUE(principal->visible());
    EXPECT_FALSE(principal->minimizada());
    EXPECT_TRUE(principal->enfocada());
}

// A payload counts only if it is an array whose elements are all strings that parse as URLs;
// otherwise nothing is stored and nothing is announced. Parsed URLs that are not open links are
// skipped. When the payload holds several open links, each is announced and the last one stays
// pending.
TEST_F(EnlacesRecibidos, LaCargaSeTomaEnteraONada) {
    const struct {
        const char* caso;
        Json carga;
        std::optional<EnlaceAbrir> pendiente;
        std::size_t avisos;
    } casos[] = {
        {"dos enlaces: queda el segundo",
         Json::array({"quenlora://abrir/crm", "quenlora://abrir/tareas/?ruta=/hoy"}),
         abrir("tareas", "/hoy"), 2},
        {"uno válido y otro que no es dirección", Json::array({"quenlora://abrir/crm", "no es"}),
         std::nullopt, 0},
        {"un elemento que no es texto", Json::array({"quenlora://abrir/crm", 7}), std::nullopt, 0},
        {"no es una lista", Json("quenlora://abrir/crm"), std::nullopt, 0},
        {"un objeto", Json::object({{"url", "quenlora://abrir/crm"}}), std::nullopt, 0},
        {"lista vacía", Json::array(), std::nullopt, 0},
        {"direcciones que no son enlaces de abrir",
         Json::array({"quenlora://escanear?volver=/caja", "https://crm.quenlora.example/",
                      "quenlora://abrir/CRM"}),
         std::nullopt, 0},
        {"los que no son enlaces se saltan",
         Json::array({"https://x.example/", "quenlora://abrir/crm"}), abrir("crm"), 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A separate app per case keeps the pending link and the emissions from building up across
        // cases.
        memoria::AplicacionEnMemoria otra;
        otra.estados().gestionar(std::make_shared<Pendiente>());
        otra.anadir_ventana("main");
        otra.hilo_principal().ejecutar([&] { atender_enlaces_recibidos(otra, c.carga); });
        EXPECT_EQ(otra.estado<Pendiente>()->enlace.copia(), c.pendiente);
        std::size_t avisos = 0;
        for (auto& e : otra.emisiones())
            avisos += e.evento == "abrir-producto";
        EXPECT_EQ(avisos, c.avisos);
    }
}

// Neither a failed emit nor a window that cannot be shown drops the link, and the window is still
// focused.
TEST_F(EnlacesRecibidos, SinVentanaNiEventoElEnlaceSigueEsperando) {
    app.fallos().fallar("emitir", "sin páginas");
    principal->fallos().fallar("mostrar", "sin pantalla");
    recibir(Json::array({"quenlora://abrir/crm"}));
    EXPECT_EQ(pendiente(), abrir("crm"));
    EXPECT_TRUE(principal->enfocada());
}

TEST_F(EnlacesRecibidos, ElEnlacePendienteSeEntregaUnaVez) {
    // Routes commands through the access dispatch table, so enlace_pendiente is called as a real
    // command would be.
    app.fijar_despachador([](Llamada& ll) { return prueba::tabla_de_acceso().despachar(ll); });
    recibir(Json::array({"quenlora://abrir/crm"}));
    // The command hands the link over once, with ruta as JSON null when the link carries no path.
    // The second call answers null, and the state is left empty.
    EXPECT_EQ(prueba::invocar(app, "enlace_pendiente"),
              Resultado(Json::parse(R"({"clave":"crm","ruta":null})")));
    EXPECT_EQ(prueba::invocar(app, "enlace_pendiente"), Resultado(Json(nullptr)));
    EXPECT_EQ(pendiente(), std::nullopt);
}

} // namespace
} // namespace quenlora
