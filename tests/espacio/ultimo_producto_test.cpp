/*
 * Tests the remembered last product, a small file named "ultimo-producto" in the configuration
 * folder, read through the "ultimo_producto" command and written by guardar_ultimo_producto.
 * Reading trims surrounding white space, ASCII or Unicode, and answers the key only when it passes
 * the key rule, otherwise null; a pending link makes it answer null without consuming the link.
 * Saving writes the bare key by atomic replacement, skips invalid keys and unchanged content, and
 * returns false when the folder cannot be made. Each case builds a fresh ConArchivo so no file
 * carries over between cases.
 */
#include "espacio/ultimo_producto.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "apoyo_espacio.hpp"
#include "base/archivo.hpp"

namespace quenlora {
namespace {

using prueba::invocar;

// The fixture dereferences the configuration folder, so it needs an environment that has one; the
// case without HOME builds its own application instead.
struct ConArchivo : prueba::ConEspacio {
    std::filesystem::path ruta = *app.carpetas().configuracion / "ultimo-producto";
    // Creates the parent folder first, since the configuration folder need not exist yet in a
    // fresh fixture.
    void escribir(std::string_view contenido) {
        ASSERT_TRUE(archivo::crear_carpetas(ruta.parent_path()));
        ASSERT_TRUE(archivo::escribir_atomico(ruta, contenido));
    }
};

TEST(UltimoProducto, SeLeeLaClaveRecortadaSiEsValida) {
    struct Caso {
        std::string contenido;
        Json esperado;
    };
    // Accepted keys here use lowercase letters, digits, '_' and '-', up to 40 characters: 41 'a'
    // is rejected, as are uppercase, a dot, an inner space, bytes that are not UTF-8, and
    // "cuenta-eliminar" even though its characters pass.
    const Caso casos[] = {
        {"crm", "crm"},
        {"  facturacion_2-b \r\n", "facturacion_2-b"},
        {"\xC2\xA0"
         "crm\xE2\x80\x83",
         "crm"}, // Unicode white space
        {std::string(40, 'a'), std::string(40, 'a')},
        {std::string(41, 'a'), nullptr},
        {"cuenta-eliminar", nullptr},
        {"Crm", nullptr},
        {"crm.x", nullptr},
        {"", nullptr},
        {"  \n", nullptr},
        {"cr m", nullptr},
        {"crm\xFF", nullptr}, // not UTF-8
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.contenido);
        ConArchivo c;
        c.escribir(caso.contenido);
        EXPECT_EQ(invocar(c.app, "ultimo_producto"), Resultado(caso.esperado));
    }
}

TEST(UltimoProducto, SinArchivoIlegibleOSinCarpetaEsNull) {
    ConArchivo c;
    EXPECT_EQ(invocar(c.app, "ultimo_producto"), Resultado(Json(nullptr)));
    // A folder where the file should be cannot be read as a file.
    ASSERT_TRUE(archivo::crear_carpetas(c.ruta));
    EXPECT_EQ(invocar(c.app, "ultimo_producto"), Resultado(Json(nullptr)));

    // All three folders fail, so there is no path: reading gives null and saving must simply
    // return.
    Carpetas sin_hogar{std::unexpected("sin HOME"), std::unexpected("sin HOME"),
                       std::unexpected("sin HOME")};
    memoria::AplicacionEnMemoria app(sin_hogar, prueba::estados_del_espacio());
    EXPECT_EQ(ruta_ultimo_producto(app), std::nullopt);
    EXPECT_EQ(ultimo_producto(app), Json(nullptr));
    guardar_ultimo_producto(app, "crm");
}

TEST(UltimoProducto, UnEnlacePendienteSeAntepone) {
    ConArchivo c;
    c.escribir("crm");
    // The file says "crm", but a pending link to "correo" takes precedence and the command answers
    // null.
    auto pendiente = c.app.estado<Pendiente>();
    pendiente->enlace.con([](auto& e) { e = EnlaceAbrir{"correo", std::nullopt}; });
    EXPECT_EQ(invocar(c.app, "ultimo_producto"), Resultado(Json(nullptr)));
    // The link stays for the interface.
    EXPECT_TRUE(pendiente->enlace.copia());
    pendiente->enlace.con([](auto& e) { e.reset(); });
    EXPECT_EQ(invocar(c.app, "ultimo_producto"), Resultado(Json("crm")));
}

TEST(UltimoProducto, SeGuardaEnteroSinFinDeLineaYSoloCuandoCambia) {
    ConArchivo c;
    guardar_ultimo_producto(c.app, "crm");
    EXPECT_EQ(archivo::leer(c.ruta), std::string("crm"));
    // Moving the modification time back an hour makes any rewrite visible: if the second save
    // wrote, the time would move off the backdated value.
    const auto escrito = std::filesystem::last_write_time(c.ruta);
    // Opening it again does not write.
    std::filesystem::last_write_time(c.ruta, escrito - std::chrono::hours(1));
    guardar_ultimo_producto(c.app, "crm");
    EXPECT_EQ(std::filesystem::last_write_time(c.ruta), escrito - std::chrono::hours(1));

    // Keys that are never stored.
    for (const std::string& clave :
         std::vector<std::string>{"cuenta-eliminar", "CRM", "", std::string(41, 'a'), "a/b"}) {
        // Each rejected key leaves the earlier "crm" in place.
        guardar_ultimo_producto(c.app, clave);
        EXPECT_EQ(archivo::leer(c.ruta), std::string("crm")) << clave;
    }

    // A new product replaces the file through a rename: a link to the old file keeps the old
    // content, and no temporary file is left beside it.
    const auto enlace = c.carpeta.ruta() / "enlace-antiguo";
    // The hard link shares the file's contents; because the save renames a new file over the path,
    // the link keeps "crm" while the path reads "correo".
    std::filesystem::create_hard_link(c.ruta, enlace);
    guardar_ultimo_producto(c.app, "correo");
    EXPECT_EQ(archivo::leer(c.ruta), std::string("correo"));
    EXPECT_EQ(archivo::leer(enlace), std::string("crm"));
    std::vector<std::string> en_carpeta;
    for (const auto& e : std::filesystem::directory_iterator(c.ruta.parent_path()))
        en_carpeta.push_back(e.path().filename().string());
    EXPECT_EQ(en_carpeta, std::vector<std::string>{"ultimo-producto"});
}

TEST(UltimoProducto, UnaCarpetaQueNoSePuedeCrearNoGuardaNadaYLoDice) {
    ConArchivo c;
    // A file where the configuration folder should be.
    ASSERT_TRUE(archivo::crear_carpetas(c.ruta.parent_path().parent_path()));
    // The configuration folder's path is taken by a plain file, so the folder cannot be created;
    // the save reports false and the file is left untouched.
    ASSERT_TRUE(archivo::escribir_atomico(c.ruta.parent_path(), "no soy carpeta"));
    EXPECT_FALSE(guardar_ultimo_producto(c.app, "crm"));
    EXPECT_EQ(archivo::leer(c.ruta.parent_path()), std::string("no soy carpeta"));
}

} // namespace
} // namespace quenlora
