/*
 * Checks how each application error serializes to JSON with its kind and message, and that the
 * error kinds keep their order and names.
 */
#include "nucleo/error.hpp"

#include <gtest/gtest.h>

namespace quenlora {
namespace {

// Each message is a fixed text plus the given detail: panel adds the status and body, red the
// cause, timeout the milliseconds, and interno its text even when empty. A cause key appears only
// when interno is given a Causa.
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
        {ErrorApp::reloj(),
         R"j({"kind":"reloj","message":"la hora de este equipo no coincide con la del panel"})j"},
        // A failure of this desktop carries what the person can do about it after its words.
        {ErrorApp::interno("llavero: x", Causa::sin_almacen),
         R"({"kind":"interno","message":"error interno: llavero: x","cause":"sin_almacen"})"},
        {ErrorApp::interno("llavero: y", Causa::almacen_cerrado),
         R"({"kind":"interno","message":"error interno: llavero: y","cause":"almacen_cerrado"})"},
        {ErrorApp::interno("no se pudo abrir el navegador: z", Causa::navegador),
         R"j({"kind":"interno","message":"error interno: no se pudo abrir el navegador: z","cause":"navegador"})j"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(json::compacto(serializar_error_app(c.error)), c.json);
    }
}

// Names are checked by casting each index, so inserting or reordering a kind shifts every later
// name. The last check requires reloj to stay the final kind.
TEST(ErrorApp, LosTiposGuardanSuOrdenYSuNombre) {
    const std::string_view nombres[] = {"unauthorized", "panel",     "red",
                                        "cancelado",    "bloqueada", "sin_verificacion",
                                        "timeout",      "interno",   "reloj"};
    for (std::size_t i = 0; i < std::size(nombres); ++i)
        EXPECT_EQ(nombre_tipo(static_cast<TipoError>(i)), nombres[i]) << i;
    EXPECT_EQ(static_cast<std::size_t>(TipoError::reloj) + 1, std::size(nombres));
}

} // namespace
} // namespace quenlora
