#include "nucleo/error.hpp"

#include <gtest/gtest.h>

namespace quenlora {
namespace {

TEST(ErrorApp, CadaTipoSeEscribeConSuTextoYMensaje) {
    struct Caso {
        ErrorApp error;
        const char* json;
    };
    const Caso casos[] = {
        {ErrorApp::unauthorized(),
         R"({"kind":"unauthorized","message":"hace falta volver a entrar"})"},
        {ErrorApp::panel(502, ""), R"({"kind":"panel","message":"el panel respondió 502: "})"},
        {ErrorApp::panel(418, "{\"a\":1}"),
         R"({"kind":"panel","message":"el panel respondió 418: {\"a\":1}"})"},
        {ErrorApp::red("timed out"),
         R"({"kind":"red","message":"no se pudo llegar al panel: timed out"})"},
        {ErrorApp::cancelado(),
         R"({"kind":"cancelado","message":"la persona canceló en el navegador"})"},
        {ErrorApp::bloqueada(), R"({"kind":"bloqueada","message":"la app está bloqueada"})"},
        {ErrorApp::sin_verificacion(),
         R"j({"kind":"sin_verificacion","message":"este dispositivo no tiene verificación (huella, cara o PIN) disponible"})j"},
        {ErrorApp::timeout(300000),
         R"({"kind":"timeout","message":"se agotó la espera tras 300000 ms"})"},
        {ErrorApp::interno(""), R"({"kind":"interno","message":"error interno: "})"},
        {ErrorApp::interno("Permission denied (os error 13)"),
         R"j({"kind":"interno","message":"error interno: Permission denied (os error 13)"})j"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(json::compacto(serializar_error_app(c.error)), c.json);
    }
}

TEST(ErrorApp, LosTiposGuardanSuOrden) {
    EXPECT_EQ(static_cast<int>(TipoError::unauthorized), 0);
    EXPECT_EQ(static_cast<int>(TipoError::timeout), 6);
    EXPECT_EQ(static_cast<int>(TipoError::interno), 7);
    const auto e = ErrorApp::panel(500, "x");
    EXPECT_EQ(json::compacto(serializar_error_app(e)), json::compacto(serializar_error_app(e)));
}

} // namespace
} // namespace quenlora
