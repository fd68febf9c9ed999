/*
 * Checks that tickets, orders and till closings render to exactly the expected printer bytes, and
 * that invalid documents are refused with one fixed text. The reference test parses each case's
 * JSON document from the test data folder and renders it at the case's width. It compares the
 * result with the case's annotated byte file, both passed through legible. The refusal test
 * changes a fresh valid fixture once per row, and the rows are ordered so that each one shows
 * which rule is checked first. The other tests pin the width rule, the exact count limits, when
 * the customer and surcharge lines appear, and the QR store block.
 */
#include "caja/impresion.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "base/archivo.hpp"
#include "caja/bytes_anotados.hpp"

namespace quenlora {
namespace {

// A file that cannot be read is recorded as a non-fatal failure, and an empty string is returned
// so that the caller's parse also fails with its own message.
std::string datos(const std::string& nombre) {
    auto texto = archivo::leer(std::string(QUENLORA_DATOS_PRUEBA "/caja/") + nombre);
    if (!texto) ADD_FAILURE() << nombre << ": " << texto.error();
    return texto.value_or("");
}

// Bytes shown one printed line per line, everything outside printable ASCII as \xHH, so that a
// failing comparison points at the line that differs.
std::string legible(std::string_view bytes) {
    // Indexed by one 4-bit half of a byte.
    static const char* const hex = "0123456789ABCDEF";
    std::string texto;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // A backslash is escaped as well, so a literal 0x5C shows as \x5C and cannot be mistaken
        // for the start of an escape.
        if (b >= 0x20 && b <= 0x7E && b != '\\') {
            texto.push_back(c);
        } else {
            // Worked example: 0x1B has high half 1 and low half B, so it becomes \x1B.
            texto += {'\\', 'x', hex[b >> 4], hex[b & 0xF]};
        }
        // After a newline byte, which is itself shown as \x0A, a real line break is added so that
        // each printed line sits on its own text line in a test diff.
        if (b == 0x0A) texto.push_back('\n');
    }
    return texto;
}

TEST(BytesAnotados, LeeBytesTextosRepeticionesYComentarios) {
    // Trace: hex pairs are separated by spaces, # starts a comment to the end of the line, a
    // quoted text may escape a quote, and *N repeats the item before it. So "a\"b"*2 gives a"ba"b,
    // and 20*3 gives three spaces.
    const auto b = prueba::leer_bytes_anotados("1B 40 # init\n\"a\\\"b\"*2 20*3 0A\n");
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ(*b, "\x1B\x40"
                  "a\"ba\"b   \n");
    // Each of these must be refused: a quoted ñ, two hex pairs run together, and a repeat with no
    // count.
    EXPECT_FALSE(prueba::leer_bytes_anotados("\"ñ\""));
    EXPECT_FALSE(prueba::leer_bytes_anotados("1B40"));
    EXPECT_FALSE(prueba::leer_bytes_anotados("\"a\"*"));
}

TEST(Impresion, CadaDocumentoDeReferenciaDaExactamenteSusBytes) {
    for (const auto& c : prueba::casos_de_referencia) {
        // Names the case's byte file in any failure inside the loop.
        SCOPED_TRACE(c.bytes);
        const auto valor = json::leer(datos(c.documento));
        ASSERT_TRUE(valor) << valor.error();
        const auto documento = leer_documento_impresion(*valor);
        ASSERT_TRUE(documento) << documento.error();
        const auto esperado = prueba::leer_bytes_anotados(datos(c.bytes));
        ASSERT_TRUE(esperado) << esperado.error();
        const auto obtenido = renderizar_documento(*documento, c.columnas);
        ASSERT_TRUE(obtenido) << obtenido.error();
        // Comparing the legible forms rather than the raw bytes makes the failure output point at
        // the differing printed line.
        EXPECT_EQ(legible(*obtenido), legible(*esperado));
    }
}

// A minimal ticket that renders. The customer name is empty, and the surcharge and withholding
// amounts are exactly "0.00", so those lines stay hidden. Each refusal row breaks one or two of
// its fields.
Ticket ticket_valido() {
    Ticket t;
    t.version = 1;
    t.tipo_factura = "F2";
    t.titulo = "Ticket";
    t.numero = "1";
    t.fecha = "hoy";
    t.emisor.nombre = "Tienda";
    t.cliente.nombre = "";
    t.lineas = {{"Pan", "1", "1,00"}};
    t.totales = {{{"4", "0,96", "0,04"}}, "0,96", "0,04", "0.00", "0.00", "1,00"};
    t.pagos = {{"Efectivo", "1,00"}};
    return t;
}

Pedido pedido_valido() {
    return {7, "Nuevo", {{"Pan", "2 barras"}}};
}

Cierre cierre_valido() {
    Cierre c;
    c.empresa = "Tienda";
    c.caja = "1";
    c.abierta = "8:00";
    c.cerrada = "20:00";
    // The chained assignment sets all five amounts to "0"; contado and descuadre are left unset.
    c.fondo = c.entradas = c.salidas = c.efectivo_esperado = c.total = "0";
    c.formas = {{"Tarjeta", 1, "5", 0, "0", "0", "0"}};
    return c;
}

// One character past the 300-character limit named in the refusal text.
const std::string largo(301, 'x');
// An address the QR rules accept; the QR test below uses its length to build the store command.
const std::string qr_valido = "https://prewww2.aeat.es/wlpl/TIKE-CONT/ValidarQR?nif=1";

TEST(Impresion, ElPrimerFalloDaSuTextoEnElOrdenDeLasReglas) {
    using Cambio = std::function<void(Ticket&)>;
    const struct {
        Cambio cambio;
        const char* texto;
    } tickets[] = {
        {[](Ticket& t) {
             // Version 2 together with too many lines yields the version text, so the version is
             // checked before any count.
             t.version = 2;
             t.lineas.resize(101, t.lineas[0]);
         },
         "Versión del ticket no admitida"},
        {[](Ticket& t) { t.lineas.resize(101, t.lineas[0]); }, "El ticket tiene demasiadas líneas"},
        {[](Ticket& t) { t.pagos.resize(21, t.pagos[0]); }, "El ticket tiene demasiados pagos"},
        {[](Ticket& t) { t.totales.grupos.resize(21, t.totales.grupos[0]); },
         "El ticket tiene demasiados grupos de impuestos"},
        {[](Ticket& t) {
             // A long tipo_factura yields the length text rather than the bad line amount, so
             // header texts are checked before line amounts.
             t.tipo_factura = largo;
             t.lineas[0].importe = "x";
         },
         "El texto de impresión supera los 300 caracteres"},
        {[](Ticket& t) { t.cliente.nombre = largo; },
         "El texto de impresión supera los 300 caracteres"},
        {[](Ticket& t) { t.lineas[0].cantidad = "2 uds"; }, "Importe de impresión no válido"},
        {[](Ticket& t) { t.pagos[0].forma = largo; },
         "El texto de impresión supera los 300 caracteres"},
        {[](Ticket& t) { t.totales.grupos[0].iva_pct = largo; },
         "El texto de impresión supera los 300 caracteres"},
        {[](Ticket& t) { t.totales.base_total = "1.234,56"; }, "Importe de impresión no válido"},
        {[](Ticket& t) {
             // An empty total with an off-site QR yields the amount text, so amounts are checked
             // before the QR.
             t.totales.total_factura = "";
             t.qr = Qr{"http://otra.example/"};
         },
         "Importe de impresión no válido"},
        {[](Ticket& t) { t.qr = Qr{"https://otra.example/wlpl/TIKE-CONT/ValidarQR"}; },
         "El QR solo puede apuntar a la sede electrónica de la AEAT"},
        {[](Ticket& t) { t.qr = Qr{"no es una url"}; }, "El QR tributario no es una URL válida"},
    };
    for (const auto& c : tickets) {
        // Each row starts from a fresh valid ticket, so only its own change can cause the refusal.
        Ticket t = ticket_valido();
        c.cambio(t);
        const auto r = renderizar_documento(t, 42);
        // Stops at the first row that renders, naming that row's expected text.
        ASSERT_FALSE(r) << c.texto;
        EXPECT_EQ(r.error(), c.texto);
    }

    const struct {
        std::function<void(Pedido&)> cambio;
        const char* texto;
    } pedidos[] = {
        {[](Pedido& p) {
             // Too many lines with a long state yields the count text, so counts come before texts
             // for orders too.
             p.lineas.resize(101, p.lineas[0]);
             p.estado = largo;
         },
         "El pedido tiene demasiadas líneas"},
        {[](Pedido& p) { p.estado = largo; }, "El texto de impresión supera los 300 caracteres"},
        {[](Pedido& p) { p.lineas[0].descripcion = largo; },
         "El texto de impresión supera los 300 caracteres"},
        {[](Pedido& p) { p.lineas[0].cantidad = largo; },
         "El texto de impresión supera los 300 caracteres"},
    };
    for (const auto& c : pedidos) {
        Pedido p = pedido_valido();
        c.cambio(p);
        const auto r = renderizar_documento(p, 48);
        ASSERT_FALSE(r) << c.texto;
        EXPECT_EQ(r.error(), c.texto);
    }

    const struct {
        std::function<void(Cierre&)> cambio;
        const char* texto;
    } cierres[] = {
        {[](Cierre& c) {
             c.formas.resize(21, c.formas[0]);
             c.empresa = largo;
         },
         "El cierre tiene demasiadas formas de pago"},
        {[](Cierre& c) {
             // A long closing time yields the length text although fondo is also invalid, so
             // header texts come before the cash amounts.
             c.cerrada = largo;
             c.fondo = "?";
         },
         "El texto de impresión supera los 300 caracteres"},
        {[](Cierre& c) { c.total = "1 000"; }, "Importe de impresión no válido"},
        {[](Cierre& c) { c.contado = "--1"; }, "Importe de impresión no válido"},
        {[](Cierre& c) { c.descuadre = "1,"; }, "Importe de impresión no válido"},
        // Methods come last, and a method's cash amounts are checked even when not printed.
        {[](Cierre& c) {
             c.formas[0].forma = largo;
             c.total = "x";
         },
         "Importe de impresión no válido"},
        {[](Cierre& c) { c.formas[0].forma = largo; },
         "El texto de impresión supera los 300 caracteres"},
        {[](Cierre& c) { c.formas[0].cambio = "€"; }, "Importe de impresión no válido"},
    };
    for (const auto& c : cierres) {
        Cierre k = cierre_valido();
        c.cambio(k);
        const auto r = renderizar_documento(k, 42);
        ASSERT_FALSE(r) << c.texto;
        EXPECT_EQ(r.error(), c.texto);
    }
}

TEST(Impresion, SoloSeImprimeA42OA48ColumnasYSinAnchuraA42) {
    Ticket malo = ticket_valido();
    malo.version = 2;
    // The ticket is invalid too, yet every width other than 42 or 48 gives the width text, so the
    // width is checked before anything in the document.
    for (std::uint8_t w : {0, 41, 50, 255}) {
        const auto r = renderizar_documento(malo, w);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "La anchura debe ser de 42 o 48 columnas");
    }
    // With no width given, the bytes equal the 42-column rendering, and a rule line of exactly 42
    // dashes is present.
    const auto sin_anchura = renderizar_documento(cierre_valido(), std::nullopt);
    ASSERT_TRUE(sin_anchura) << sin_anchura.error();
    EXPECT_EQ(*sin_anchura, renderizar_documento(cierre_valido(), 42).value());
    EXPECT_NE(sin_anchura->find(std::string(42, '-') + "\n"), std::string::npos);
}

// Every limit is accepted at its maximum: 100 ticket lines, 20 payments, 20 tax groups, 100 order
// lines and 20 closing methods. A ticket with no lines is accepted as well.
TEST(Impresion, LosLimitesDeCuentasSeAdmitenJustos) {
    Ticket t = ticket_valido();
    t.lineas.resize(100, t.lineas[0]);
    t.pagos.resize(20, t.pagos[0]);
    t.totales.grupos.resize(20, t.totales.grupos[0]);
    EXPECT_TRUE(renderizar_documento(t, 42));
    Pedido p = pedido_valido();
    p.lineas.resize(100, p.lineas[0]);
    EXPECT_TRUE(renderizar_documento(p, 42));
    Cierre c = cierre_valido();
    c.formas.resize(20, c.formas[0]);
    EXPECT_TRUE(renderizar_documento(c, 42));
    t.lineas.clear();
    EXPECT_TRUE(renderizar_documento(t, 42));
}

bool contiene(const std::string& bytes, std::string_view parte) {
    return bytes.find(parte) != std::string::npos;
}

TEST(Impresion, LaLineaClienteSoloApareceConAlgoVisible) {
    const struct {
        const char* nombre;
        // The expected line keeps the leading space of " Ana" after "Cliente: ", so the name is
        // printed as given.
        const char* linea; // nullptr: no line
    } casos[] = {
        {"", nullptr},
        {"   \t ", nullptr},
        {"\u3000", nullptr},
        {" Ana", "Cliente:  Ana\n"},
    };
    for (const auto& c : casos) {
        Ticket t = ticket_valido();
        t.cliente.nombre = c.nombre;
        const auto b = renderizar_documento(t, 42).value();
        EXPECT_EQ(contiene(b, "Cliente:"), c.linea != nullptr) << c.nombre;
        if (c.linea) {
            EXPECT_TRUE(contiene(b, c.linea)) << legible(b);
        }
    }
}

// Only the exact text "0.00" hides the surcharge and withholding lines; "0,00", "0.0", "0" and
// "-0.00" all show them.
TEST(Impresion, RecargoYRetencionSoloSeOcultanConExactamente0Punto00) {
    const struct {
        const char* importe;
        bool visible;
    } casos[] = {{"0.00", false}, {"0,00", true}, {"0.0", true}, {"0", true}, {"-0.00", true}};
    for (const auto& c : casos) {
        Ticket t = ticket_valido();
        t.totales.cuota_recargo = c.importe;
        t.totales.retencion = c.importe;
        const auto b = renderizar_documento(t, 42).value();
        EXPECT_EQ(contiene(b, "Recargo"), c.visible) << c.importe;
        EXPECT_EQ(contiene(b, "Retenci\xA2n"), c.visible) << c.importe;
    }
    EXPECT_FALSE(contiene(renderizar_documento(ticket_valido(), 42).value(), "FACTURA"));
}

TEST(Impresion, ElQrGuardaLaDireccionTalCualConSuLargoMas3) {
    Ticket t = ticket_valido();
    t.qr = Qr{qr_valido};
    const auto b = renderizar_documento(t, 48).value();
    // The length field is size + 3 in one low byte followed by a zero high byte, and the address
    // follows unchanged; the test then expects a second fixed command.
    const std::string almacenar = std::string("\x1D\x28\x6B", 3) +
                                  static_cast<char>(qr_valido.size() + 3) + '\0' + "\x31\x50\x30" +
                                  qr_valido + std::string("\x1D\x28\x6B\x03\x00\x31\x51\x30", 8);
    EXPECT_TRUE(contiene(b, almacenar)) << legible(b);
    // The QR block must be the last thing before the fixed closing bytes.
    EXPECT_TRUE(b.ends_with(almacenar + std::string("\x1B\x61\x00\x0A\x0A\x1D\x56\x00", 8)));
}

} // namespace
} // namespace quenlora
