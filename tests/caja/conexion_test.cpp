/*
 * Tests how printer connections are read from JSON and written back, checked, listed and sent to.
 * Maquina holds an in-memory print-queue service and an in-memory serial-port service, and every
 * check, listing and send receives both of them. A failure set with fallar_listado, fallar_trabajo
 * or fallar_escritura stays in effect until it is cleared with std::nullopt, so the order of calls
 * within a test decides which error appears. A port-listing failure therefore surfaces even for
 * queue connections.
 */
#include "caja/conexion.hpp"

#include <string>

#include <gtest/gtest.h>

#include "plataforma/memoria/servicios.hpp"

namespace quenlora {
namespace {

// Test machine whose default state lists two queues and two ports; the second queue name has 180
// characters, the longest name the validation cases accept.
struct Maquina {
    memoria::ColasDeImpresionEnMemoria colas;
    memoria::PuertosSerieEnMemoria puertos;
    Maquina() {
        colas.fijar_colas({"Recibos", std::string(180, 'r')});
        puertos.fijar_puertos({"/dev/ttyS0", "/dev/ttyUSB3"});
    }
    // Passes both services on every call, so each check sees what they list at that moment, even
    // for a kind that uses only one of them.
    std::expected<void, std::string> validar(const ConexionImpresora& c) {
        return validar_conexion_impresora(c, colas, puertos);
    }
};

// Input may be an object with the tag anywhere and unknown keys such as "otra", or an array with
// the tag first; the compact output always puts tipo first and keeps only the kind's own field.
TEST(Conexion, SeLeeConElTipoEnCualquierSitioYSeEscribeConElTipoPrimero) {
    const struct {
        const char* json;
        ConexionImpresora leida;
        const char* escrita;
    } casos[] = {
        {R"({"nombre":"Recibos","tipo":"cola","otra":[1]})", Cola{"Recibos"},
         R"({"tipo":"cola","nombre":"Recibos"})"},
        {R"(["com","/dev/ttyS0"])", Com{"/dev/ttyS0"}, R"({"tipo":"com","puerto":"/dev/ttyS0"})"},
        {R"({"tipo":"usb_android","dispositivo":"d"})", UsbAndroid{"d"},
         R"({"tipo":"usb_android","dispositivo":"d"})"},
        {R"({"tipo":"bluetooth_android","direccion":"x"})", BluetoothAndroid{"x"},
         R"({"tipo":"bluetooth_android","direccion":"x"})"},
        {R"({"tipo":"archivo_prueba"})", ArchivoPrueba{}, R"({"tipo":"archivo_prueba"})"},
    };
    for (const auto& c : casos) {
        // The JSON text is dereferenced without a check, so every case text must be valid JSON.
        const auto leida = leer_conexion_impresora(*json::leer(c.json));
        // ASSERT stops at the first failing case, so error() is only read when the read actually
        // failed.
        ASSERT_TRUE(leida) << c.json << ": " << leida.error();
        EXPECT_EQ(*leida, c.leida);
        EXPECT_EQ(json::compacto(conexion_a_json(*leida)), c.escrita);
    }
}

// The error texts are compared word for word: a missing field, an unknown variant that lists all
// five tags in order, a wrong value type, or a bare string in place of an object.
TEST(Conexion, UnTipoAusenteODesconocidoOUnCampoQueNoEsTextoNoSeLee) {
    const struct {
        const char* json;
        const char* error;
    } casos[] = {
        {R"({"nombre":"Recibos"})", "missing field `tipo`"},
        {R"({"tipo":"lpt","nombre":"x"})",
         "unknown variant `lpt`, expected one of `cola`, `com`, `usb_android`, "
         "`bluetooth_android`, `archivo_prueba`"},
        {R"({"tipo":"cola"})", "missing field `nombre`"},
        {R"({"tipo":"com","puerto":3})", "invalid type: an integer, expected a string"},
        {R"("cola")", "invalid type: a string, expected internally tagged enum "
                      "ConexionImpresora"},
    };
    for (const auto& c : casos) {
        const auto leida = leer_conexion_impresora(*json::leer(c.json));
        ASSERT_FALSE(leida) << c.json;
        EXPECT_EQ(leida.error(), c.error) << c.json;
    }
}

// Form is checked before availability: "/dev/ttyUSB03" is well formed but unlisted, while
// "/dev/ttyUSB12345", "/dev/ttyS" and a path containing ".." are refused as malformed. Queue names
// match exactly ("recibos" is not "Recibos") and may not be empty, longer than 180, or contain a
// line break, including U+0085. Well-formed Android USB and Bluetooth values get usb_en_android
// and bluetooth_en_android, malformed ones get their _no_valido texts.
TEST(Conexion, CadaClaseSeCompruebaContraLoQueLaMaquinaOfreceAhora) {
    Maquina m;
    using T = std::string;
    const struct {
        ConexionImpresora conexion;
        std::string error; // empty: passes
    } casos[] = {
        {Cola{"Recibos"}, ""},
        {Cola{std::string(180, 'r')}, ""},
        {Cola{std::string(181, 'r')}, T(nombre_no_valido)},
        {Cola{""}, T(nombre_no_valido)},
        {Cola{"Rec\nibos"}, T(nombre_no_valido)},
        {Cola{"Rec\xC2\x85ibos"}, T(nombre_no_valido)},
        {Cola{"recibos"}, T(impresora_no_disponible)},
        {Com{"/dev/ttyS0"}, ""},
        {Com{"/dev/ttyUSB3"}, ""},
        {Com{"/dev/ttyUSB03"}, T(puerto_no_disponible)},
        {Com{"/dev/ttyACM0"}, T(puerto_no_disponible)},
        {Com{"/dev/ttyAMA0"}, T(puerto_no_disponible)},
        {Com{"/dev/rfcomm12"}, T(puerto_no_disponible)},
        {Com{"/dev/rfcomm"}, T(puerto_no_valido)},
        {Com{"/dev/ttyAMA"}, T(puerto_no_valido)},
        {Com{"/dev/ttyama0"}, T(puerto_no_valido)},
        {Com{"/dev/ttyUSB12345"}, T(puerto_no_valido)},
        {Com{"COM1"}, T(puerto_no_valido)},
        {Com{"/dev/ttyS"}, T(puerto_no_valido)},
        {Com{"/dev/ttyS+1"}, T(puerto_no_valido)},
        {Com{"/dev/../dev/ttyS0"}, T(puerto_no_valido)},
        {Com{"/dev/sda"}, T(puerto_no_valido)},
        {UsbAndroid{std::string(80, 'u')}, T(usb_en_android)},
        {UsbAndroid{std::string(81, 'u')}, T(usb_no_valido)},
        {UsbAndroid{""}, T(usb_no_valido)},
        {BluetoothAndroid{"00:1a:2B:3c:4D:5e"}, T(bluetooth_en_android)},
        {BluetoothAndroid{"00-1a-2B-3c-4D-5e"}, T(bluetooth_no_valido)},
        {BluetoothAndroid{"00:1a:2B:3c:4D:5"}, T(bluetooth_no_valido)},
        {BluetoothAndroid{"00:1a:2B:3c:4D:5e0"}, T(bluetooth_no_valido)},
        {ArchivoPrueba{}, T(archivo_solo_en_depuracion)},
    };
    for (const auto& c : casos) {
        const auto r = m.validar(c.conexion);
        // The connection is serialized only to label a failing case.
        const auto escrita = json::compacto(conexion_a_json(c.conexion));
        if (c.error.empty())
            EXPECT_TRUE(r) << escrita << ": " << r.error();
        else
            EXPECT_EQ(r, std::unexpected(c.error)) << escrita;
    }
    // An ARM board's own port and a bound Bluetooth serial link pass once the system lists them.
    m.puertos.fijar_puertos({"/dev/ttyAMA0", "/dev/rfcomm12"});
    // Ports refused earlier now pass, which shows that validation reads the current listing on
    // each call.
    EXPECT_TRUE(m.validar(Com{"/dev/ttyAMA0"}));
    EXPECT_TRUE(m.validar(Com{"/dev/rfcomm12"}));
}

// Enumeration gives queues first and then ports, each with tipo, nombre and id; a port's nombre is
// "Puerto serie " followed by its path.
TEST(Conexion, UnFalloAlEnumerarLosPuertosHaceFallarTambienLasColas) {
    Maquina m;
    EXPECT_EQ(
        impresoras_a_json(*enumerar_impresoras(m.colas, m.puertos)),
        json::leer(R"([{"tipo":"cola","nombre":"Recibos","id":"Recibos"},)"
                   R"({"tipo":"cola","nombre":")" +
                   std::string(180, 'r') + R"(","id":")" + std::string(180, 'r') +
                   R"("},{"tipo":"com","nombre":"Puerto serie /dev/ttyS0","id":"/dev/ttyS0"},)"
                   R"({"tipo":"com","nombre":"Puerto serie /dev/ttyUSB3","id":"/dev/ttyUSB3"}])")
            .value());
    // Error code "13" becomes the "(error 13)" text, which is returned by enumeration, by a queue
    // check and by a queue send alike.
    m.puertos.fallar_listado("13");
    const std::string texto = "El sistema no pudo enumerar los puertos serie (error 13)";
    EXPECT_EQ(enumerar_impresoras(m.colas, m.puertos), std::unexpected(texto));
    EXPECT_EQ(m.validar(Cola{"Recibos"}), std::unexpected(texto));
    EXPECT_EQ(enviar_a_impresora(Cola{"Recibos"}, "x", m.colas, m.puertos), std::unexpected(texto));
    m.puertos.fallar_listado(std::nullopt);
    // A queue-listing failure that is not flagged as a missing service gives the generic
    // impresoras_no_enumeradas text instead of its own detail.
    m.colas.fallar_listado("sin servidor");
    EXPECT_EQ(enumerar_impresoras(m.colas, m.puertos),
              std::unexpected(std::string(impresoras_no_enumeradas)));
    // Nothing at all is an empty list, not an error.
    m.colas.fallar_listado(std::nullopt);
    m.colas.fijar_colas({});
    m.puertos.fijar_puertos({});
    // Two empty listings give an empty vector rather than an error.
    EXPECT_EQ(enumerar_impresoras(m.colas, m.puertos), std::vector<ImpresoraDisponible>{});
}

TEST(Conexion, SinServicioDeImpresionSeOfrecenLosPuertosYUnaColaDiceQueElServicioNoResponde) {
    Maquina m;
    // With the sin_servicio flag the queue failure does not fail enumeration, which still returns
    // the ports on their own.
    m.colas.fallar_listado("Connection refused", /*sin_servicio=*/true);
    EXPECT_EQ(
        enumerar_impresoras(m.colas, m.puertos),
        (std::vector<ImpresoraDisponible>{{"com", "Puerto serie /dev/ttyS0", "/dev/ttyS0"},
                                          {"com", "Puerto serie /dev/ttyUSB3", "/dev/ttyUSB3"}}));
    const std::unexpected sin_servicio(std::string("El servicio de impresión no responde"));
    EXPECT_EQ(m.validar(Cola{"Recibos"}), sin_servicio);
    EXPECT_EQ(enviar_a_impresora(Cola{"Recibos"}, "x", m.colas, m.puertos), sin_servicio);
    // No job was recorded, so the send stopped before reaching the queue.
    EXPECT_TRUE(m.colas.trabajos().empty());
    EXPECT_TRUE(m.validar(Com{"/dev/ttyS0"}));
    // A malformed name is still refused as such, and a port failure still wins.
    EXPECT_EQ(m.validar(Cola{""}), std::unexpected(std::string(nombre_no_valido)));
    // The port failure is set after the service failure, and it takes precedence for a queue
    // check.
    m.puertos.fallar_listado("13");
    EXPECT_EQ(
        m.validar(Cola{"Recibos"}),
        std::unexpected(std::string("El sistema no pudo enumerar los puertos serie (error 13)")));
}

// Queue steps give fixed texts that leave out the detail "x"; port open and write failures append
// their detail, and a configuration failure names 9600 8N1.
TEST(Conexion, CadaPasoFallidoDelEnvioDaSuTextoYNadaSaleSinPasarLaComprobacion) {
    Maquina m;
    using P = FalloDeTrabajo::Paso;
    using Q = FalloDePuerto::Paso;
    const struct {
        FalloDeTrabajo fallo;
        std::string texto;
    } colas[] = {
        {{P::abrir, "x"}, "No se pudo abrir la impresora"},
        {{P::iniciar, "x"}, "El sistema no pudo iniciar el trabajo RAW"},
        {{P::escribir, "x"}, "La impresora no aceptó todos los bytes"},
    };
    for (const auto& c : colas) {
        // Each iteration replaces the previous job failure.
        m.colas.fallar_trabajo(c.fallo);
        EXPECT_EQ(enviar_a_impresora(Cola{"Recibos"}, "x", m.colas, m.puertos),
                  std::unexpected(c.texto));
    }
    const struct {
        FalloDePuerto fallo;
        std::string texto;
    } puertos[] = {
        {{Q::abrir, "Permiso denegado"}, "No se pudo abrir /dev/ttyS0: Permiso denegado"},
        {{Q::leer_configuracion, "x"}, "No se pudo leer la configuración de /dev/ttyS0"},
        {{Q::configurar, "x"}, "No se pudo configurar /dev/ttyS0 a 9600 8N1"},
        {{Q::escribir, "tiempo agotado"},
         "No se pudo enviar la impresión por /dev/ttyS0: tiempo agotado"},
    };
    for (const auto& c : puertos) {
        m.puertos.fallar_escritura(c.fallo);
        EXPECT_EQ(enviar_a_impresora(Com{"/dev/ttyS0"}, "x", m.colas, m.puertos),
                  std::unexpected(c.texto));
    }
    // Both failures are cleared, so the two sends that follow are refused by validation alone.
    m.colas.fallar_trabajo(std::nullopt);
    m.puertos.fallar_escritura(std::nullopt);
    EXPECT_EQ(enviar_a_impresora(Cola{"Otra"}, "x", m.colas, m.puertos),
              std::unexpected(std::string(impresora_no_disponible)));
    EXPECT_EQ(enviar_a_impresora(ArchivoPrueba{}, "x", m.colas, m.puertos),
              std::unexpected(std::string(archivo_solo_en_depuracion)));
    // Neither the failed steps nor the refused connections left a recorded job or write.
    EXPECT_TRUE(m.colas.trabajos().empty());
    EXPECT_TRUE(m.puertos.escrituras().empty());

    ASSERT_TRUE(
        enviar_a_impresora(Com{"/dev/ttyUSB3"}, std::string("a\nb\0c", 5), m.colas, m.puertos));
    // Writes are recorded as port and byte pairs, with the bytes unchanged.
    EXPECT_EQ(m.puertos.escrituras().back(),
              std::make_pair(std::string("/dev/ttyUSB3"), std::string("a\nb\0c", 5)));
}

} // namespace
} // namespace quenlora
