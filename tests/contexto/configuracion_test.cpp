#include "contexto/configuracion.hpp"

#include <gtest/gtest.h>

namespace quenlora::configuracion {
namespace {

TEST(Configuracion, LaVersionSeLeeComoVersionSemantica) {
    EXPECT_EQ(version_del_paquete, (VersionSemantica{47, 0, 0}));
    const struct {
        std::string_view texto;
        std::optional<VersionSemantica> esperada;
    } casos[] = {
        {"1.2.3", VersionSemantica{1, 2, 3}},
        {"0.0.0", VersionSemantica{0, 0, 0}},
        {"10.20.30", VersionSemantica{10, 20, 30}},
        {"1.2", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"01.2.3", std::nullopt},
        {"1..3", std::nullopt},
        {"v1.2.3", std::nullopt},
        {"1.2.3-beta", std::nullopt},
        {"4294967296.0.0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : casos)
        EXPECT_EQ(leer_version(c.texto), c.esperada) << c.texto;
}

TEST(Configuracion, LaPoliticaTieneSusNueveDirectivasEnOrden) {
    const std::string_view directivas[] = {
        "default-src 'self'",
        "script-src 'self'",
        "style-src 'self' 'unsafe-inline'",
        "img-src 'self' data: blob: https:",
        "font-src 'self' data:",
        "connect-src 'self'",
        "object-src 'none'",
        "base-uri 'none'",
        "form-action 'none'",
    };
    std::string esperada;
    for (auto d : directivas)
        esperada += (esperada.empty() ? "" : "; ") + std::string(d);
    EXPECT_EQ(politica_de_seguridad, esperada);
}

TEST(Configuracion, LaVentanaPrincipalCargaLaInterfazDesdeElOrigenInterno) {
    EXPECT_EQ(ventana_principal.etiqueta, "main");
    EXPECT_EQ(ventana_principal.titulo, nombre_producto);
    EXPECT_TRUE(ventana_principal.url.starts_with(std::string(origen_interno) + "/"));
    EXPECT_EQ(ventana_principal.ancho, 1180);
    EXPECT_EQ(ventana_principal.alto, 760);
    EXPECT_EQ(ventana_principal.ancho_minimo, 420);
    EXPECT_EQ(ventana_principal.alto_minimo, 560);
    EXPECT_TRUE(ventana_principal.transparente);
    EXPECT_NE(esquema_interno, esquema_de_enlaces);
}

TEST(Configuracion, AjustesDeLosPluginsDeEnlacesYActualizador) {
    const Json mapa = ajustes_de_plugins();
    const Json esperado = json::leer(R"({
      "deep-link": {
        "desktop": {"schemes": ["quenlora"]},
        "mobile": [
          {"appLink": true, "host": "panel.quenlora.example", "pathPrefix": ["/app/quenlora"],
           "scheme": ["https"]},
          {"appLink": false, "host": "abrir", "scheme": ["quenlora"]},
          {"appLink": false, "scheme": ["com.quenlora.website"]}
        ]
      },
      "updater": {
        "endpoints": ["https://quenlora.example/apps/latest-{{target}}-{{arch}}.json",
                      "https://quenlora.example/apps/latest.json"],
        "pubkey": ""
      }
    })")
                              .value();
    EXPECT_EQ(mapa, esperado) << json::con_sangria(mapa);
}

TEST(Configuracion, HostDeUnOrigen) {
    EXPECT_EQ(host_de_origen("https://panel.quenlora.example"), "panel.quenlora.example");
    EXPECT_EQ(host_de_origen("https://panel.example:8443"), "panel.example:8443");
    EXPECT_EQ(host_de_origen("https://panel.example/ruta"), "panel.example");
}

} // namespace
} // namespace quenlora::configuracion
