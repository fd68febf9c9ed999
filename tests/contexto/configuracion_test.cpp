/*
 * Pins constants of the app's configuration: the version taken from the build, the content
 * security policy text, and the main window's label, title, URL, sizes and transparency.
 */
#include "contexto/configuracion.hpp"

#include <gtest/gtest.h>

namespace quenlora::configuracion {
namespace {

// The version is written once, as the CMake project's version, and every copy comes from there.
TEST(Configuracion, LaVersionEsLaDelProyecto) {
    // QUENLORA_VERSION_DEL_PROYECTO must be defined by the build for this to compile.
    EXPECT_EQ(version, QUENLORA_VERSION_DEL_PROYECTO);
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
    // The URL must start with the internal origin followed by a slash.
    EXPECT_TRUE(ventana_principal.url.starts_with(std::string(origen_interno) + "/"));
    EXPECT_EQ(ventana_principal.ancho, 1180);
    EXPECT_EQ(ventana_principal.alto, 760);
    EXPECT_EQ(ventana_principal.ancho_minimo, 420);
    EXPECT_EQ(ventana_principal.alto_minimo, 560);
    EXPECT_TRUE(ventana_principal.transparente);
    // The internal scheme and the links scheme must be distinct.
    EXPECT_NE(esquema_interno, esquema_de_enlaces);
}

} // namespace
} // namespace quenlora::configuracion
