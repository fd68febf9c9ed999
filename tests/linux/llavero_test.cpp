// The Linux credential store against a real Secret Service (a GNOME Keyring daemon in a
// private D-Bus session, started by con_llavero.sh) and against none at all.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "acceso/apoyo_acceso.hpp"
#include "acceso/llavero.hpp"
#include "acceso/salida_pendiente.hpp"
#include "acceso/sesion.hpp"
#include "plataforma/linux/credenciales_libsecret.hpp"

namespace quenlora {
namespace {

using escritorio::CredencialesLibsecret;

const std::string secreto = "refresco-ñ-7f3c9a-" + std::string(200, 'x');

// Whether any file under the test's home holds `texto` as it is.
bool algun_archivo_contiene(const std::string& texto) {
    const char* hogar = std::getenv("QUENLORA_HOGAR_DE_PRUEBA");
    if (hogar == nullptr) {
        ADD_FAILURE() << "sin QUENLORA_HOGAR_DE_PRUEBA: la prueba se lanza con con_llavero.sh";
        return true;
    }
    for (const auto& e : std::filesystem::recursive_directory_iterator(hogar)) {
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        std::stringstream contenido;
        contenido << f.rdbuf();
        if (contenido.str().find(texto) != std::string::npos) return true;
    }
    return false;
}

// The entry's value; a store failure fails the test.
std::optional<std::string> leido(Credenciales& llavero, std::string_view entrada) {
    auto r = leer_credencial(llavero, entrada);
    EXPECT_TRUE(r) << r.error().texto;
    return r ? *r : std::nullopt;
}

void guardado(Credenciales& llavero, std::string_view entrada, std::string_view valor) {
    auto r = guardar_credencial(llavero, entrada, valor);
    EXPECT_TRUE(r) << r.error().texto;
}

TEST(LlaveroReal, GuardaLeeYBorraLasEntradasDeLaApp) {
    CredencialesLibsecret llavero;
    EXPECT_EQ(leido(llavero, entrada_refresco), std::nullopt);

    guardado(llavero, entrada_refresco, "primero");
    guardado(llavero, entrada_refresco, secreto);
    guardado(llavero, entrada_bloqueo, "1");
    EXPECT_EQ(leido(llavero, entrada_refresco), secreto);
    EXPECT_EQ(leido(llavero, entrada_bloqueo), "1");
    // Another service's entry of the same name is another item.
    EXPECT_EQ(llavero.leer("otra.app", entrada_refresco).value(), std::nullopt);

    // The keyring keeps its items encrypted on disk.
    EXPECT_FALSE(algun_archivo_contiene(secreto));

    EXPECT_TRUE(borrar_credencial(llavero, entrada_refresco));
    EXPECT_TRUE(borrar_credencial(llavero, entrada_refresco));
    EXPECT_EQ(leido(llavero, entrada_refresco), std::nullopt);
    EXPECT_EQ(leido(llavero, entrada_bloqueo), "1");
}

TEST(LlaveroReal, UnValorConUnByteNuloSeRechazaSinCambiarElGuardado) {
    CredencialesLibsecret llavero;
    ASSERT_TRUE(llavero.guardar("com.quenlora.website", "prueba-nulo", "antes"));
    EXPECT_FALSE(llavero.guardar("com.quenlora.website", "prueba-nulo", std::string("a\0b", 3)));
    EXPECT_EQ(llavero.leer("com.quenlora.website", "prueba-nulo").value(), "antes");
    EXPECT_TRUE(llavero.borrar("com.quenlora.website", "prueba-nulo"));
}

TEST(LlaveroSinServicio, CadaOperacionFallaComoErrorDelLlavero) {
    CredencialesLibsecret llavero;
    auto leido = leer_credencial(llavero, entrada_refresco);
    auto guardado = guardar_credencial(llavero, entrada_refresco, secreto);
    auto borrado = borrar_credencial(llavero, entrada_refresco);
    for (const ErrorApp& e : {leido.error(), guardado.error(), borrado.error()}) {
        EXPECT_EQ(e.tipo, TipoError::interno);
        EXPECT_TRUE(e.texto.starts_with("llavero: ")) << e.texto;
        EXPECT_GT(e.texto.size(), std::string("llavero: ").size());
    }
    // Never a plain file in place of the store.
    EXPECT_FALSE(algun_archivo_contiene(secreto));
}

// The program's session commands on the real store, run after run in one configuration folder.
struct ProgramaSobreElLlavero {
    prueba::CarpetaTemporal carpeta;
    std::shared_ptr<CredencialesLibsecret> llavero = std::make_shared<CredencialesLibsecret>();
    std::unique_ptr<memoria::AplicacionEnMemoria> app;

    // A new run of the program.
    void arrancar() {
        app = std::make_unique<memoria::AplicacionEnMemoria>(carpeta.carpetas(),
                                                             prueba::estados_de_acceso());
        app->anadir_ventana("main");
        app->fijar_despachador([](Llamada& ll) { return prueba::tabla_de_acceso().despachar(ll); });
        app->credenciales_en_memoria().reenviar_a(llavero);
    }
    Resultado invocar(const std::string& comando) {
        return prueba::invocar(*app, comando, Json::object());
    }
};

TEST(LlaveroSinServicio, UnaSalidaSinLlaveroSeDiceYElSiguienteArranqueNoReanudaNada) {
    ProgramaSobreElLlavero p;
    p.arrancar();
    const Tokens tokens{prueba::token_de_identidad_sin_firmar(prueba::afirmaciones_de_ana()),
                        "acceso-1", std::nullopt, 600};
    ASSERT_TRUE(guardar_tokens(*p.app, *p.app->estado<Sesion>(), tokens));
    const Resultado salida = p.invocar("cerrar_sesion");
    ASSERT_FALSE(salida);
    EXPECT_EQ(salida.error()["kind"], "interno");
    EXPECT_TRUE(
        salida.error()["message"].get<std::string>().starts_with("error interno: llavero: "))
        << salida.error();
    EXPECT_TRUE(hay_salida_pendiente(*p.app));

    // Neither locked nor an error: nobody is signed in.
    p.arrancar();
    EXPECT_EQ(p.invocar("sesion_actual"), Resultado(Json(nullptr)));
}

TEST(LlaveroReal, UnaSalidaPendienteBorraElTokenEnCuantoElLlaveroResponde) {
    ProgramaSobreElLlavero p;
    ASSERT_TRUE(guardar_credencial(*p.llavero, entrada_refresco, secreto));
    p.arrancar();
    // As a sign-out left it while the store did not answer.
    ASSERT_TRUE(marcar_salida_pendiente(*p.app));
    p.arrancar();
    EXPECT_EQ(p.invocar("sesion_actual"), Resultado(Json(nullptr)));
    EXPECT_EQ(leido(*p.llavero, entrada_refresco), std::nullopt);
    EXPECT_FALSE(hay_salida_pendiente(*p.app));
}

} // namespace
} // namespace quenlora
