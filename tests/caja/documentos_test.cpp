/*
 * Tests how print documents of the kinds ticket, pedido and cierre are read from JSON. In the
 * object form keys may come in any order and unknown keys are ignored; in the array form the tag
 * comes first and the fields follow in declaration order. Optional fields may be absent or null,
 * and errors name the path of the failing field. The argument reader for the print command wraps
 * the same reading: it adds the argument and command names to errors, refuses duplicate keys and
 * refuses nesting deeper than 128 levels. ticket_objeto and cierre_objeto are base documents that
 * individual cases edit before reading.
 */
#include "caja/documentos.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "apoyo/json_anidado.hpp"

namespace quenlora {
namespace {

// A parse failure is reported as a test failure, but a null Json is returned so the test
// continues; reading that null later fails with its own type error.
Json leer_json(std::string_view texto) {
    auto v = json::leer(texto);
    if (!v) ADD_FAILURE() << v.error();
    return v.value_or(Json());
}

// Amounts are plain strings and are kept exactly as written, whether they use a comma or a dot,
// since the reader does not interpret them.
const char* const ticket_objeto = R"({
  "tipo": "ticket", "version": 1, "factura_id": 77, "tipo_factura": "F2",
  "titulo": "Factura simplificada", "numero": "T-7", "fecha": "05/03/2024",
  "emisor": {"nombre": "Bar Sol", "nif": "B123"}, "cliente": {"nombre": "Ana"},
  "lineas": [{"descripcion": "Café", "cantidad": "2", "importe": "3,00"}],
  "totales": {"grupos": [{"iva_pct": "10", "base": "2,73", "cuota": "0,27"}],
              "base_total": "2,73", "cuota_iva": "0,27", "cuota_recargo": "0.00",
              "retencion": "0.00", "total_factura": "3,00"},
  "qr": {"url": "https://prewww2.aeat.es/wlpl/TIKE-CONT/ValidarQR?nif=B123"},
  "pagos": [{"forma": "Efectivo", "importe": "3,00"}]
})";

// The value ticket_objeto must read to; the cliente has no nif, so it is nullopt.
Ticket ticket_esperado() {
    Ticket t;
    t.version = 1;
    t.factura_id = 77;
    t.tipo_factura = "F2";
    t.titulo = "Factura simplificada";
    t.numero = "T-7";
    t.fecha = "05/03/2024";
    t.emisor = {"Bar Sol", "B123"};
    t.cliente = {"Ana", std::nullopt};
    t.lineas = {{"Café", "2", "3,00"}};
    // Order matches the array form: grupos, base_total, cuota_iva, cuota_recargo, retencion,
    // total_factura.
    t.totales = {{{"10", "2,73", "0,27"}}, "2,73", "0,27", "0.00", "0.00", "3,00"};
    t.qr = Qr{"https://prewww2.aeat.es/wlpl/TIKE-CONT/ValidarQR?nif=B123"};
    t.pagos = {{"Efectivo", "3,00"}};
    return t;
}

// ventas is 4294967295, the u32 maximum, and still reads; descuadre is null, which an optional
// field accepts.
const char* const cierre_objeto = R"({
  "tipo": "cierre", "empresa": "Bar Sol", "caja": "Caja 1", "abierta": "08:00",
  "cerrada": "16:00", "fondo": "150,00",
  "formas": [{"forma": "Efectivo", "ventas": 4294967295, "importe": "10", "devoluciones": 0,
              "devuelto": "0", "entregado": "20", "cambio": "10"}],
  "entradas": "0", "salidas": "0", "cajon": 0, "efectivo_esperado": "160,00",
  "contado": "160,00", "descuadre": null, "total": "10"
})";

std::expected<DocumentoImpresion, std::string> leer_texto(std::string_view texto) {
    return leer_documento_impresion(leer_json(texto));
}

TEST(Documentos, LeeUnTicketCompletoConTodosSusCampos) {
    const auto d = leer_texto(ticket_objeto);
    ASSERT_TRUE(d) << d.error();
    ASSERT_TRUE(std::holds_alternative<Ticket>(*d));
    EXPECT_EQ(std::get<Ticket>(*d), ticket_esperado());
}

// Keys appear in reverse order, and unknown keys holding objects, arrays, nulls and floats sit at
// every level; the result still equals ticket_esperado.
TEST(Documentos, ElOrdenDeLasClavesYLasClavesDesconocidasNoCambianLoLeido) {
    const auto d = leer_texto(R"({
      "pagos": [{"importe": "3,00", "x": {"y": [1, null]}, "forma": "Efectivo"}],
      "qr": {"otra": false, "url": "https://prewww2.aeat.es/wlpl/TIKE-CONT/ValidarQR?nif=B123"},
      "totales": {"total_factura": "3,00", "retencion": "0.00", "cuota_recargo": "0.00",
                  "cuota_iva": "0,27", "base_total": "2,73",
                  "grupos": [{"cuota": "0,27", "base": "2,73", "iva_pct": "10", "n": 1.5}]},
      "lineas": [{"importe": "3,00", "cantidad": "2", "descripcion": "Café", "extra": "?"}],
      "cliente": {"nombre": "Ana", "apellidos": null}, "emisor": {"nif": "B123", "nombre": "Bar Sol"},
      "fecha": "05/03/2024", "numero": "T-7", "titulo": "Factura simplificada",
      "tipo_factura": "F2", "factura_id": 77, "version": 1, "nuevo": [], "tipo": "ticket"
    })");
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(std::get<Ticket>(*d), ticket_esperado());
}

// Each nested record may independently be an array or an object; pedido gives equal values from
// both forms.
TEST(Documentos, CadaRegistroAdmiteLaFormaDeListaPorSuCuenta) {
    // The document as an array; inside it records as arrays and objects mixed.
    const auto d = leer_texto(R"(["ticket", 1, 77, "F2", "Factura simplificada", "T-7",
      "05/03/2024", ["Bar Sol", "B123"], ["Ana"], [["Café", "2", "3,00"]],
      [[{"iva_pct": "10", "base": "2,73", "cuota": "0,27"}], "2,73", "0,27", "0.00", "0.00", "3,00"],
      ["https://prewww2.aeat.es/wlpl/TIKE-CONT/ValidarQR?nif=B123"],
      [["Efectivo", "3,00"]]])");
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(std::get<Ticket>(*d), ticket_esperado());

    const auto en_lista = leer_texto(R"(["pedido", 12, "En cocina", [["Café", "2"]]])");
    const auto en_objeto = leer_texto(
        R"({"tipo": "pedido", "numero": 12, "estado": "En cocina",
            "lineas": [{"descripcion": "Café", "cantidad": "2"}]})");
    ASSERT_TRUE(en_lista) << en_lista.error();
    ASSERT_TRUE(en_objeto) << en_objeto.error();
    EXPECT_EQ(*en_lista, *en_objeto);
    EXPECT_EQ(std::get<Pedido>(*en_lista), (Pedido{12, "En cocina", {{"Café", "2"}}}));
}

// qr, pagos and grupos may be left out and nif may be null; pagos set to null is refused, though
// (see the failure cases), because only qr and nif accept null.
TEST(Documentos, LosCamposOpcionalesAusentesOPuestosANuloTomanSuValor) {
    Json sin_qr_ni_pagos = leer_json(ticket_objeto);
    sin_qr_ni_pagos.erase("qr");
    sin_qr_ni_pagos.erase("pagos");
    sin_qr_ni_pagos["totales"].erase("grupos");
    sin_qr_ni_pagos["emisor"]["nif"] = nullptr;
    auto t = leer_documento_impresion(sin_qr_ni_pagos);
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(std::get<Ticket>(*t).qr, std::nullopt);
    EXPECT_TRUE(std::get<Ticket>(*t).pagos.empty());
    EXPECT_TRUE(std::get<Ticket>(*t).totales.grupos.empty());
    EXPECT_EQ(std::get<Ticket>(*t).emisor.nif, std::nullopt);

    Json qr_nulo = leer_json(ticket_objeto);
    qr_nulo["qr"] = nullptr;
    t = leer_documento_impresion(qr_nulo);
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(std::get<Ticket>(*t).qr, std::nullopt);

    // Trailing qr and pagos may be left off the array form, and nif off a party's array.
    t = leer_texto(R"(["ticket", 2, 0, "", "", "", "", ["E"], ["C", null], [],
                       [[], "0", "0", "0", "0", "0"]])");
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(std::get<Ticket>(*t).version, 2); // refused only when printing
    EXPECT_TRUE(std::get<Ticket>(*t).lineas.empty());

    Json cierre = leer_json(cierre_objeto);
    cierre.erase("contado");
    cierre.erase("descuadre");
    const auto c = leer_documento_impresion(cierre);
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(std::get<Cierre>(*c).contado, std::nullopt);
    EXPECT_EQ(std::get<Cierre>(*c).descuadre, std::nullopt);
    // The u32 maximum survives reading without a range error.
    EXPECT_EQ(std::get<Cierre>(*c).formas.at(0).ventas, 4294967295u);
}

// Each case edits a base and expects one exact text. A nested field is prefixed with its path,
// such as "lineas[0].importe", while top-level missing fields carry no prefix. version is a u8, so
// 256 and -1 fail; whole numbers written as floats, such as 1.0, fail too. Array lengths count
// only the fields after the tag: ["pedido", 7, "x"] has three items but reports length 2 against
// Pedido's 3. Five strings for totales fail on grupos, the first element, before the length is
// checked.
TEST(Documentos, RechazaCadaFaltaConSuDescripcionYLaRutaDelCampo) {
    using Cambio = std::function<void(Json&)>;
    const struct Caso {
        const char* base;
        Cambio cambio;
        const char* descripcion;
    } casos[] = {
        {ticket_objeto, [](Json& d) { d["version"] = 256; },
         "version: invalid value: integer `256`, expected u8"},
        {ticket_objeto, [](Json& d) { d["version"] = -1; },
         "version: invalid value: integer `-1`, expected u8"},
        {ticket_objeto, [](Json& d) { d["version"] = 1.5; },
         "version: invalid type: a floating point number, expected u8"},
        {ticket_objeto, [](Json& d) { d["version"] = "1"; },
         "version: invalid type: a string, expected u8"},
        {ticket_objeto, [](Json& d) { d["factura_id"] = 1.0; },
         "factura_id: invalid type: a floating point number, expected u64"},
        {ticket_objeto, [](Json& d) { d["pagos"] = nullptr; },
         "pagos: invalid type: null, expected a sequence"},
        {ticket_objeto, [](Json& d) { d["numero"] = 7; },
         "numero: invalid type: an integer, expected a string"},
        {ticket_objeto, [](Json& d) { d["lineas"][0]["importe"] = 3.5; },
         "lineas[0].importe: invalid type: a floating point number, expected a string"},
        {ticket_objeto, [](Json& d) { d["lineas"][0].erase("cantidad"); },
         "lineas[0]: missing field `cantidad`"},
        {ticket_objeto, [](Json& d) { d.erase("titulo"); }, "missing field `titulo`"},
        {ticket_objeto, [](Json& d) { d["emisor"] = "Bar Sol"; },
         "emisor: invalid type: a string, expected struct Parte"},
        {ticket_objeto, [](Json& d) { d["cliente"] = Json::array(); },
         "cliente: invalid length 0, expected struct Parte with 2 elements"},
        {ticket_objeto, [](Json& d) { d["qr"] = Json::array(); },
         "qr: invalid length 0, expected struct Qr with 1 element"},
        {ticket_objeto, [](Json& d) { d["totales"] = Json::parse(R"(["1","2","3","4","5"])"); },
         "totales.grupos: invalid type: a string, expected a sequence"},
        {ticket_objeto, [](Json& d) { d["totales"] = Json::parse(R"([[],"1","2","3","4"])"); },
         "totales: invalid length 5, expected struct Totales with 6 elements"},
        {ticket_objeto, [](Json& d) { d["lineas"] = Json::object(); },
         "lineas: invalid type: a map, expected a sequence"},
        {ticket_objeto, [](Json& d) { d["tipo"] = "Ticket"; },
         "tipo: unknown variant `Ticket`, expected one of `ticket`, `pedido`, `cierre`"},
        {ticket_objeto, [](Json& d) { d["tipo"] = 3; },
         "tipo: invalid type: an integer, expected variant identifier"},
        {ticket_objeto, [](Json& d) { d.erase("tipo"); }, "missing field `tipo`"},
        {cierre_objeto, [](Json& d) { d["cajon"] = 4294967296u; },
         "cajon: invalid value: integer `4294967296`, expected u32"},
        {cierre_objeto, [](Json& d) { d["formas"][0]["devoluciones"] = 4294967296u; },
         "formas[0].devoluciones: invalid value: integer `4294967296`, expected u32"},
        {cierre_objeto, [](Json& d) { d.erase("efectivo_esperado"); },
         "missing field `efectivo_esperado`"},
        {"\"ticket\"", [](Json&) {},
         "invalid type: a string, expected internally tagged enum DocumentoImpresion"},
        {"5", [](Json&) {},
         "invalid type: an integer, expected internally tagged enum DocumentoImpresion"},
        {"[]", [](Json&) {}, "missing field `tipo`"},
        {R"(["pedido", 7, "x"])", [](Json&) {},
         "invalid length 2, expected struct Pedido with 3 elements"},
        {R"(["pedido", 7, "x", [], 1])", [](Json&) {},
         "invalid length 4, expected struct Pedido with 3 elements"},
        {R"(["pedido", 7, "x", [["a"]]])", [](Json&) {},
         "lineas[0]: invalid length 1, expected struct PedidoLinea with 2 elements"},
        // Without contado and descuadre the array is two short: total lands in contado.
        {R"(["cierre", "E", "C", "a", "b", "0", [], "0", "0", 0, "0", "9"])", [](Json&) {},
         "invalid length 11, expected struct Cierre with 13 elements"},
        {R"(["cierre", "E", "C", "a", "b", "0", [], "0", "0", 0, "0", null, null, "9", 1])",
         [](Json&) {}, "invalid length 14, expected struct Cierre with 13 elements"},
    };
    // Bases that are not objects, such as "5", have a no-op edit and are read as parsed.
    for (const auto& c : casos) {
        Json documento = leer_json(c.base);
        c.cambio(documento);
        const auto d = leer_documento_impresion(documento);
        ASSERT_FALSE(d) << c.descripcion;
        EXPECT_EQ(d.error(), c.descripcion);
    }
    // The same array with both nulls in place reads.
    EXPECT_TRUE(leer_texto(R"(["cierre", "E", "C", "a", "b", "0", [], "0", "0", 0, "0", null,
                               null, "9"])"));
}

// Errors get the prefix naming argument documento and command imprimir_documento. Duplicate keys
// are refused at any depth of the text, and unknown top-level keys such as "otro" are ignored.
TEST(Documentos, ElArgumentoNombraElArgumentoYElComando) {
    const struct {
        const char* argumentos;
        const char* error;
    } casos[] = {
        {R"({"documento": {"tipo": "pedido"}})",
         "invalid args `documento` for command `imprimir_documento`: missing field `numero`"},
        {R"({"documento": {"tipo": "ticket", "tipo": "ticket"}})",
         "invalid args `documento` for command `imprimir_documento`: duplicate field `tipo`"},
        {R"({"documento": ["pedido", 1, "x", [{"descripcion": "a", "cantidad": "1",
              "cantidad": "2"}]]})",
         "invalid args `documento` for command `imprimir_documento`: duplicate field `cantidad`"},
        {R"({"doc": {}})", "invalid args `documento` for command `imprimir_documento`: command "
                           "imprimir_documento missing required key documento"},
    };
    for (const auto& c : casos) {
        const auto d = leer_argumento_documento_de_texto(c.argumentos);
        ASSERT_FALSE(d) << c.argumentos;
        EXPECT_EQ(d.error(), c.error);
    }
    const auto bien = leer_argumento_documento_de_texto(
        (R"({"documento": ["pedido", 3, "Listo", []], "otro": 1})"));
    ASSERT_TRUE(bien) << bien.error();
    EXPECT_EQ(std::get<Pedido>(*bien).numero, 3u);
}

TEST(Documentos, UnDocumentoAnidadoCienMilNivelesSeRechazaSinAgotarLaPila) {
    const std::size_t niveles = 100'000;
    // 100000 opening and 100000 closing brackets placed after the tag, which is enough to exhaust
    // the stack with unbounded recursion.
    const std::string texto =
        R"({"documento":["ticket",)" + std::string(niveles, '[') + std::string(niveles, ']') + "]}";
    const auto d = leer_argumento_documento_de_texto(texto);
    ASSERT_FALSE(d);
    // Text reading stops at 128 levels with an error instead of recursing through every level.
    EXPECT_EQ(d.error(), "invalid args `documento` for command `imprimir_documento`: nesting "
                         "deeper than 128 levels");

    // A value that no text reader built is read where it lies: its fields after the tag are
    // not copied out first.
    const auto en_memoria = leer_documento_impresion(prueba::documento_anidado(niveles));
    ASSERT_FALSE(en_memoria);
    // Reading fails on version, the first field after the tag, because it holds a sequence, and so
    // it never descends into the nesting.
    EXPECT_EQ(en_memoria.error(), "version: invalid type: a sequence, expected u8");
}

} // namespace
} // namespace quenlora
