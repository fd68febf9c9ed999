// What the shell knows of a view's document: its committed address and the events it listens
// to, which a new document starts without.

#include "plataforma/documento.hpp"

#include <gtest/gtest.h>

namespace quenlora {
namespace {

// escuchar binds an event to an id, and an event is heard while any id still listens to it.
TEST(Oyentes, UnaPaginaSoloRecibeLosEventosQueEscucha) {
    DocumentoDeLaVista oyentes;
    EXPECT_FALSE(oyentes.escucha("producto-listo"));
    oyentes.escuchar("producto-listo", 1);
    oyentes.escuchar("producto-listo", 2);
    oyentes.escuchar("sesion-caducada", 3);
    EXPECT_TRUE(oyentes.escucha("producto-listo"));
    EXPECT_FALSE(oyentes.escucha("correo-no-leidos"));
    oyentes.dejar(1);
    EXPECT_TRUE(oyentes.escucha("producto-listo"));
    oyentes.dejar(2);
    // A repeated dejar of an id already removed does nothing.
    oyentes.dejar(2);
    EXPECT_FALSE(oyentes.escucha("producto-listo"));
    EXPECT_TRUE(oyentes.escucha("sesion-caducada"));
    // Committing an address leaves the document with no listeners.
    oyentes.confirmar("quenlora-app://localhost/index.html");
    EXPECT_FALSE(oyentes.escucha("sesion-caducada"));
}

// mover changes the address within the document and keeps its listeners; confirmar of another
// address clears them, leaving oyentes() at 0.
TEST(Oyentes, MoverseDentroDelDocumentoConservaLosOyentes) {
    DocumentoDeLaVista documento;
    documento.confirmar("quenlora-app://localhost/index.html");
    documento.escuchar("producto-listo", 1);
    documento.mover("quenlora-app://localhost/index.html#/producto/crm");
    EXPECT_EQ(documento.direccion(), "quenlora-app://localhost/index.html#/producto/crm");
    EXPECT_TRUE(documento.escucha("producto-listo"));
    documento.confirmar("https://crm.quenlora.example/");
    EXPECT_EQ(documento.oyentes(), 0u);
}

} // namespace
} // namespace quenlora
