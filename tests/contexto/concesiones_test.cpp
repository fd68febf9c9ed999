/*
 * Tests the command grant table. permitidos lists each command key with a bitmask of the sets
 * principal, calculadora and caja. admitir decides a call from its key, the calling window's label
 * and the page's origin, and on refusal returns "Command X not allowed by ACL". The main window on
 * the internal origin reaches every own command, and the calculator window reaches a small fixed
 * set. The main window on the https billing page under /tpv reaches only the till commands.
 * Further tests cover origin checks, shell plugin keys per window and the URLs the opener accepts.
 */
#include "contexto/concesiones.hpp"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace quenlora::concesiones {
namespace {

// The three calling pages: the main interface, the calculator (same internal origin plus a query)
// and the till page on its https billing host.
const Origen interfaz = origen_de("quenlora-app://localhost/index.html");
const Origen calculadora_pagina =
    origen_de("quenlora-app://localhost/index.html?utilidad=calculadora");
const Origen caja_pagina = origen_de("https://facturacion.quenlora.example/tpv");

// Own commands the calculator window may call; the table test adds six shell keys to these.
const std::set<std::string_view> de_la_calculadora = {
    "ajustes_leer", "enfocar_producto", "portapapeles_escribir", "window_backdrop_kind",
    "window_set_backdrop"};
// Own commands the till page may call, which must also be exactly the keys carrying the caja bit.
const std::set<std::string_view> de_la_caja = {
    "abrir_cajon",        "elegir_impresora",  "entrar_quiosco", "estado_app",   "fijar_columnas",
    "imprimir_documento", "listar_impresoras", "salir_modo_tpv", "salir_quiosco"};

// The program's own commands, as the grants name them.
std::vector<std::string_view> propios() {
    // Keys without the plugin: prefix, kept in table order so the sorting test can check that
    // order.
    std::vector<std::string_view> claves;
    for (const Concesion& c : permitidos())
        if (!c.clave.starts_with("plugin:")) claves.push_back(c.clave);
    return claves;
}

// For tests that only need to know whether a call was admitted, not the refusal text.
bool admite(std::string_view clave, std::string_view ventana, const Origen& origen) {
    return admitir(clave, ventana, origen).has_value();
}

TEST(Concesiones, CadaClaveSeNombraUnaVezYLosComandosPropiosEnOrden) {
    const auto tabla = permitidos();
    std::set<std::string_view> claves;
    // A key listed twice makes set::insert report it already present.
    for (const Concesion& c : tabla)
        EXPECT_TRUE(claves.insert(c.clave).second) << c.clave;
    const auto nombres = propios();
    // Only the own commands must be sorted; plugin keys may stand anywhere among them.
    EXPECT_TRUE(std::is_sorted(nombres.begin(), nombres.end()));
}

TEST(Concesiones, LaInterfazPrincipalLlamaTodosLosComandosPropios) {
    for (std::string_view c : propios())
        EXPECT_TRUE(admite(c, "main", interfaz)) << c;
}

TEST(Concesiones, LaCalculadoraSoloLlamaSusCincoComandos) {
    for (std::string_view c : propios()) {
        const auto r = admitir(c, "calculadora", calculadora_pagina);
        if (de_la_calculadora.contains(c)) {
            EXPECT_TRUE(r.has_value()) << c;
        } else {
            ASSERT_FALSE(r.has_value()) << c;
            EXPECT_EQ(r.error(), "Command " + std::string(c) + " not allowed by ACL");
        }
    }
    // Two keys outside its set are also checked by name for the exact refusal text.
    EXPECT_EQ(admitir("ajustes_guardar", "calculadora", calculadora_pagina).error(),
              "Command ajustes_guardar not allowed by ACL");
    EXPECT_EQ(admitir("mostrar_calculadora", "calculadora", calculadora_pagina).error(),
              "Command mostrar_calculadora not allowed by ACL");
}

// The till page must be https on the billing host and the default port, with a path of /tpv or
// starting with /tpv/. Query and fragment are ignored, and the host matches in any case but the
// path does not. Lookalike hosts and a URL carried inside another URL's path are refused.
TEST(Concesiones, LaCajaSoloDesdeSuRutaEnElOrigenHttpsDeFacturacion) {
    const struct {
        const char* url;
        bool admitida;
    } casos[] = {
        {"https://facturacion.quenlora.example/tpv", true},
        {"https://facturacion.quenlora.example/tpv/", true},
        {"https://facturacion.quenlora.example/tpv/x?y#z", true},
        {"https://facturacion.quenlora.example/tpv/cierre/2", true},
        {"https://facturacion.quenlora.example/tpv?mesa=3", true},
        {"https://facturacion.quenlora.example/tpv#pie", true},
        {"https://FACTURACION.quenlora.example/tpv", true},
        {"https://facturacion.quenlora.example:443/tpv", true},
        {"https://facturacion.quenlora.example/tpvx", false},
        {"https://facturacion.quenlora.example/", false},
        {"https://facturacion.quenlora.example", false},
        {"https://facturacion.quenlora.example/facturas", false},
        {"https://facturacion.quenlora.example/TPV", false},
        {"https://facturacion.quenlora.example/x/tpv", false},
        {"https://facturacion.quenlora.example:8443/tpv", false},
        {"http://facturacion.quenlora.example/tpv", false},
        {"https://crm.quenlora.example/tpv", false},
        {"https://facturacion.quenlora.example.evil.example/tpv", false},
        {"https://evil.example/https://facturacion.quenlora.example/tpv", false},
        {"wss://facturacion.quenlora.example/tpv", false},
        {"", false},
        {"no es una url", false},
    };
    // The page check and every till command must agree for each URL, so admitting a till command
    // from main depends on the page alone.
    for (const auto& c : casos) {
        EXPECT_EQ(es_pagina_de_caja(c.url), c.admitida) << c.url;
        for (std::string_view comando : de_la_caja)
            EXPECT_EQ(admite(comando, "main", origen_de(c.url)), c.admitida)
                << c.url << " " << comando;
    }
}

// From the till page only the till set passes and every plugin key is refused.
TEST(Concesiones, LaCajaNoLlamaNadaMasNiDesdeOtraVentana) {
    for (std::string_view c : propios())
        EXPECT_EQ(admite(c, "main", caja_pagina), de_la_caja.contains(c)) << c;
    for (const Concesion& c : permitidos())
        if (c.clave.starts_with("plugin:")) {
            EXPECT_FALSE(admite(c.clave, "main", caja_pagina)) << c.clave;
        }
    for (std::string_view c :
         {"modo_tpv_estado", "quiosco_aplicar", "ajustes_leer", "plugin:event|listen"})
        EXPECT_EQ(admitir(c, "main", caja_pagina).error(),
                  "Command " + std::string(c) + " not allowed by ACL");
    // A till command is refused from the calculator window even on the till page, since the window
    // label is checked as well as the origin.
    EXPECT_FALSE(admite("imprimir_documento", "calculadora", caja_pagina));
}

// Other product pages and about:blank get no key at all, shell keys included.
TEST(Concesiones, OtrasPaginasDeProductosNoLlamanNada) {
    for (const char* url : {"https://crm.quenlora.example/", "https://correo.quenlora.example/",
                            "https://panel.quenlora.example/app/entrar", "about:blank"})
        for (const Concesion& c : permitidos())
            EXPECT_FALSE(admite(c.clave, "main", origen_de(url))) << url << " " << c.clave;
}

// Keys not in the table get the same refusal text as a known key outside its set, from either
// window. These include near misses by case or separator, the empty key and plugin keys the table
// doesn't list.
TEST(Concesiones, UnaClaveQueNoEstaSeRechazaConElMismoTexto) {
    for (std::string_view clave : {"ajustes_leerr", "Ajustes_leer", "ajustes-leer", "", "exit",
                                   "plugin:window|close", "plugin:app|exit"}) {
        for (const auto& [ventana, origen] :
             {std::pair{"main", interfaz}, std::pair{"calculadora", calculadora_pagina}}) {
            const auto r = admitir(clave, ventana, origen);
            ASSERT_FALSE(r.has_value()) << clave;
            EXPECT_EQ(r.error(), "Command " + std::string(clave) + " not allowed by ACL");
        }
    }
}

// ocultar_ventana is reached only from the calculator. The zoom, update, platform, opener, folder
// and restart keys are reached only from main, and the rest from both.
TEST(Concesiones, ComandosDelShellPorVentana) {
    const struct {
        std::string_view clave;
        bool principal;
        bool calculadora;
    } casos[] = {
        {plugin::fijar_tema_de_ventana, true, true},
        {plugin::ocultar_ventana, false, true},
        {plugin::escuchar_evento, true, true},
        {plugin::dejar_de_escuchar, true, true},
        {plugin::nombre_de_la_app, true, true},
        {plugin::version_de_la_app, true, true},
        {plugin::fijar_zoom_de_vista, true, false},
        {plugin::buscar_actualizacion, true, false},
        {plugin::descargar_actualizacion, true, false},
        {plugin::instalar_actualizacion, true, false},
        {plugin::plataforma, true, false},
        {plugin::abrir_url, true, false},
        {plugin::mostrar_en_carpeta, true, false},
        {plugin::reiniciar, true, false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(admite(c.clave, "main", interfaz), c.principal) << c.clave;
        EXPECT_EQ(admite(c.clave, "calculadora", calculadora_pagina), c.calculadora) << c.clave;
    }
}

// The window label matches exactly: an unknown label, or Main with a capital, gets nothing even
// from the internal origin.
TEST(Concesiones, UnaVentanaDesconocidaNoLlamaNada) {
    for (const Concesion& c : permitidos()) {
        EXPECT_FALSE(admite(c.clave, "producto-crm", interfaz)) << c.clave;
        EXPECT_FALSE(admite(c.clave, "Main", interfaz)) << c.clave;
    }
}

// Rebuilds the three sets from the bitmask and compares them with the expected ones.
TEST(Concesiones, LaTablaTieneLosTresConjuntos) {
    std::set<std::string_view> calculadora_espera = de_la_calculadora;
    for (std::string_view p :
         {plugin::nombre_de_la_app, plugin::version_de_la_app, plugin::escuchar_evento,
          plugin::dejar_de_escuchar, plugin::fijar_tema_de_ventana, plugin::ocultar_ventana})
        calculadora_espera.insert(p);
    std::set<std::string_view> sin_la_principal, de_calculadora, de_caja;
    for (const Concesion& c : permitidos()) {
        // principal must hold every key but one, checked below.
        if (!(c.conjuntos & principal)) sin_la_principal.insert(c.clave);
        if (c.conjuntos & calculadora) de_calculadora.insert(c.clave);
        if (c.conjuntos & caja) de_caja.insert(c.clave);
    }
    // Only the calculator hides its own window; the main window's page may not.
    EXPECT_EQ(sin_la_principal, std::set<std::string_view>{plugin::ocultar_ventana});
    EXPECT_EQ(de_calculadora, calculadora_espera);
    EXPECT_EQ(de_caja, de_la_caja);
}

// es_local accepts only the internal scheme with host localhost, no port and no user info,
// whatever path, query or fragment follow.
TEST(Concesiones, LocalEsSoloElOrigenInterno) {
    const struct {
        const char* url;
        bool local;
    } casos[] = {
        {"quenlora-app://localhost", true},
        {"quenlora-app://localhost/", true},
        {"quenlora-app://localhost/index.html?utilidad=calculadora", true},
        {"quenlora-app://localhost#/p/crm", true},
        {"quenlora-app://localhost.evil.example/", false},
        {"quenlora-app://localhost:8080/", false},
        {"quenlora-app://localhost@evil.example/", false},
        {"quenlora-app://otro/", false},
        {"https://localhost/", false},
        {"http://localhost/index.html", false},
        {"quenlora://abrir?producto=crm", false},
        {"https://evil.example/quenlora-app://localhost/", false},
        {"", false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(es_local(c.url), c.local) << c.url;
        // ajustes_leer from main is admitted exactly when the origin is local.
        EXPECT_EQ(admite("ajustes_leer", "main", origen_de(c.url)), c.local) << c.url;
    }
}

// The opener takes mailto, tel, http and https in any letter case, and refuses other schemes, bare
// paths and the empty string.
TEST(Concesiones, ElAbridorSoloAbreCorreoTelefonoYWeb) {
    const struct {
        const char* url;
        bool admitida;
    } casos[] = {
        {"mailto:ana@example.com", true},
        {"tel:+34600000000", true},
        {"http://example.com/", true},
        {"https://example.com/a?b#c", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"quenlora://abrir?producto=crm", false},
        {"/etc/passwd", false},
        {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(admitida_por_el_abridor(c.url), c.admitida) << c.url;
}

} // namespace
} // namespace quenlora::concesiones
