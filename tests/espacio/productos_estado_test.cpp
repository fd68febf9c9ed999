/*
 * Exercises the Productos registry directly. It covers the hidden flag, which request numbers
 * within a page's document guard, and the least-recently-used list of open products with its
 * eviction and active and loaded marks. It also covers zoom normalisation, the creation guard that
 * keeps a key taken while it lives, and which fields reiniciar_productos clears or keeps. State is
 * read back through vistas.copia(), the accessors and the return values.
 */
#include "espacio/productos_estado.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace quenlora {
namespace {

using Claves = std::vector<std::string>;

TEST(RegistroDeProductos, UnNumeroDePeticionMenorQueElAceptadoNoCambiaNada) {
    // guardado is the number stored before the request; queda is the number expected afterwards.
    struct Caso {
        std::uint64_t guardado;
        bool oculto;
        std::optional<std::uint64_t> secuencia;
        bool aceptada;
        std::uint64_t queda;
    };
    // The two maximum cases show there is no wraparound: maximo - 1 after maximo is stale, and
    // reaching maximo is accepted.
    const std::uint64_t maximo = std::numeric_limits<std::uint64_t>::max();
    const Caso casos[] = {
        {7, true, 7, true, 7},             // an equal number is accepted
        {8, true, 7, false, 8},            // stale
        {7, true, 8, true, 8},             // newer
        {9, false, std::nullopt, true, 9}, // no number: always accepted, number stays
        {0, true, 0, true, 0},             // the first request may carry 0
        {maximo, true, maximo - 1, false, maximo},
        {maximo - 1, false, maximo, true, maximo},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.guardado << " " << c.secuencia.value_or(0));
        Productos p;
        // The opposite flag is set first with the stored number, so the acceptance of the request
        // under test shows as a change of the flag.
        ASSERT_TRUE(p.fijar_oculto(!c.oculto, c.guardado));
        EXPECT_EQ(p.fijar_oculto(c.oculto, c.secuencia), c.aceptada);
        EXPECT_EQ(p.esta_oculto(), c.aceptada ? c.oculto : !c.oculto);
        // A request without a number leaves the stored number as it was: the row with 9 keeps 9.
        EXPECT_EQ(p.vistas.copia().secuencia, c.queda);
    }
}

TEST(RegistroDeProductos, UnaPeticionSeJuzgaDentroDelDocumentoDeLaInterfazQueLaEnvio) {
    struct Caso {
        // secuencia is the number accepted before; nueva is the number this request carries.
        std::uint64_t documento, secuencia;   // accepted before
        std::uint64_t documento_nuevo, nueva; // this request
        bool aceptada;
    };
    const Caso casos[] = {
        {1, 9, 2, 1, true},  // a page loaded again counts from 1
        {2, 1, 1, 9, false}, // a request of a page that is gone
        {2, 3, 2, 2, false}, // stale within its page
        {2, 3, 2, 3, true},  {2, 3, 2, 4, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.documento << "/" << c.secuencia << " then "
                                        << c.documento_nuevo << "/" << c.nueva);
        Productos p;
        // A first request that sets the flag to false must be accepted, so the hidden flag
        // afterwards equals whether the second request was taken.
        ASSERT_TRUE(p.fijar_oculto(false, c.secuencia, c.documento));
        EXPECT_EQ(p.fijar_oculto(true, c.nueva, c.documento_nuevo), c.aceptada);
        EXPECT_EQ(p.esta_oculto(), c.aceptada);
    }
    // Once a page is over, none of its requests is taken, and the next page's first one is.
    Productos p;
    ASSERT_TRUE(p.fijar_oculto(false, 4, 3));
    // Leaving document 3 behind leaves the views hidden, and from then on requests of that
    // document are refused even with a higher number (5 after 4).
    p.dejar_atras_el_documento(3);
    EXPECT_TRUE(p.esta_oculto());
    EXPECT_FALSE(p.fijar_oculto(false, 5, 3));
    EXPECT_TRUE(p.fijar_oculto(false, 1, 4));
}

TEST(RegistroDeProductos, ReiniciarNoRebajaElNumeroDePeticion) {
    Productos p;
    ASSERT_TRUE(p.fijar_oculto(true, 12));
    // The reset clears the hidden flag but keeps 12 as the accepted number: 11 is still stale and
    // 12 is accepted again.
    p.reiniciar_productos();
    EXPECT_FALSE(p.esta_oculto());
    EXPECT_FALSE(p.fijar_oculto(true, 11));
    EXPECT_FALSE(p.esta_oculto());
    EXPECT_TRUE(p.fijar_oculto(true, 12));
}

TEST(RegistroDeProductos, ElDesalojoQuitaLaClaveYDejaComoMuchoElLimiteDeLasDemas) {
    struct Caso {
        Claves abiertos;
        std::string clave;
        std::size_t limite;
        Claves quedan;
        Claves fuera;
    };
    // Trace of the first row: "c" is removed, which leaves a, b, d and e; a limit of 3 evicts the
    // oldest, "a". The removed key itself never appears among the evicted, and a limit of 0 evicts
    // every other key.
    const Caso casos[] = {
        {{"a", "b", "c", "d", "e"}, "c", 3, {"b", "d", "e"}, {"a"}},
        {{"a", "b", "c", "d", "e"}, "f", 3, {"c", "d", "e"}, {"a", "b"}},
        {{}, "a", 3, {}, {}},
        {{"a"}, "a", 3, {}, {}},
        {{"a", "b", "c"}, "f", 3, {"a", "b", "c"}, {}},
        {{"a", "b", "c", "d"}, "f", 3, {"b", "c", "d"}, {"a"}},
        {{"a", "b"}, "f", 0, {}, {"a", "b"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.clave + " " + std::to_string(c.abiertos.size()));
        Productos p;
        for (const auto& k : c.abiertos)
            p.pasar_al_final(k);
        EXPECT_EQ(p.desalojar_productos(c.clave, c.limite), c.fuera);
        EXPECT_EQ(p.vistas.copia().abiertos, c.quedan);
    }
}

TEST(RegistroDeProductos, ElQuintoProductoDesalojaAlMenosRecienteConSuMarcaDeCargadoYActivo) {
    Productos p;
    // The four keys are opened in this order and marked as loaded.
    for (std::string k : {"crm", "tareas", "fichajes", "facturacion"}) {
        p.pasar_al_final(k);
        p.marcar_cargado(k);
    }
    // Showing the oldest again makes it the newest.
    p.pasar_al_final("crm");
    (void)p.fijar_activo("tareas");
    // The order is now tareas, fichajes, facturacion, crm; the oldest is evicted and loses both
    // its loaded mark and its active state.
    EXPECT_EQ(p.desalojar_productos("correo", 3), Claves{"tareas"});
    EXPECT_FALSE(p.esta_cargado("tareas"));
    EXPECT_TRUE(p.esta_cargado("crm"));
    EXPECT_EQ(p.producto_activo(), std::nullopt);
    p.pasar_al_final("correo");
    EXPECT_EQ(p.vistas.copia().abiertos, (Claves{"fichajes", "facturacion", "crm", "correo"}));
    // Evicting an inactive product leaves the active one.
    (void)p.fijar_activo("correo");
    // Four others are open against a limit of 3, so only the oldest, fichajes, goes.
    EXPECT_EQ(p.desalojar_productos("analitica", 3), Claves{"fichajes"});
    EXPECT_EQ(p.producto_activo(), "correo");
}

TEST(RegistroDeProductos, PasarAlFinalDejaUnaSolaVezLaClave) {
    Productos p;
    // The list is set with a duplicate directly; moving "a" to the end removes every earlier copy.
    p.vistas.con([](EstadoDeVistas& v) { v.abiertos = {"a", "b", "a", "c"}; });
    p.pasar_al_final("a");
    EXPECT_EQ(p.vistas.copia().abiertos, (Claves{"b", "c", "a"}));
}

TEST(RegistroDeProductos, FijarActivoContestaElAnteriorSoloCuandoEraOtro) {
    Productos p;
    // There is no previous product on the first call, and setting the same key again also answers
    // nothing.
    EXPECT_EQ(p.fijar_activo("crm"), std::nullopt);
    EXPECT_EQ(p.fijar_activo("crm"), std::nullopt);
    EXPECT_EQ(p.fijar_activo("correo"), "crm");
    EXPECT_EQ(p.producto_activo(), "correo");
}

TEST(RegistroDeProductos, ElZoomSinFijarNegativoONaNSeLeeComoUno) {
    Productos p;
    EXPECT_EQ(p.zoom_productos(), 1.0);
    // A zero, negative or NaN zoom is stored but read back as 1.0.
    for (double z : {0.0, -1.0, std::nan("")}) {
        p.fijar_zoom_productos(z);
        EXPECT_EQ(p.zoom_productos(), 1.0) << z;
    }
    p.fijar_zoom_productos(1.75);
    EXPECT_EQ(p.zoom_productos(), 1.75);
}

TEST(RegistroDeProductos, UnaVistaSoloSeCreaUnaVezMientrasViveSuGuardia) {
    Productos p;
    {
        auto primera = p.empezar_creacion("crm");
        ASSERT_TRUE(primera);
        EXPECT_FALSE(p.empezar_creacion("crm"));
        auto otra = p.empezar_creacion("correo");
        EXPECT_TRUE(otra);
        // Moving the guard keeps one owner: the key stays taken.
        std::optional<GuardiaCreacion> movida(std::move(*primera));
        primera.reset();
        EXPECT_FALSE(p.empezar_creacion("crm"));
        EXPECT_EQ(p.vistas.copia().creando, (std::set<std::string>{"correo", "crm"}));
    }
    // With both guards out of scope, both keys are released and "crm" can be claimed again.
    EXPECT_TRUE(p.vistas.copia().creando.empty());
    EXPECT_TRUE(p.empezar_creacion("crm"));
}

TEST(RegistroDeProductos, ReiniciarGuardaZonaHostsCreacionesListaYZoom) {
    Productos p;
    p.fijar_zona({0, 80, 800, 600});
    p.fijar_hosts_permitidos({"crm.quenlora.example"});
    p.pasar_al_final("crm");
    (void)p.fijar_activo("crm");
    p.marcar_cargado("crm");
    ASSERT_TRUE(p.fijar_oculto(true, 3));
    p.fijar_zoom_productos(1.5);
    // This guard lives until the end of the test, so "tareas" is still being created at the time
    // of the reset.
    auto guardia = p.empezar_creacion("tareas");
    p.lista.con([](std::vector<Producto>& l) { l = {{"crm", "CRM", "https://crm", {}, {}}}; });

    p.reiniciar_productos();

    EXPECT_EQ(p.producto_activo(), std::nullopt);
    EXPECT_FALSE(p.esta_cargado("crm"));
    EXPECT_FALSE(p.esta_oculto());
    auto v = p.vistas.copia();
    EXPECT_TRUE(v.abiertos.empty());
    EXPECT_EQ(p.zona_guardada(), (Zona{0, 80, 800, 600}));
    EXPECT_EQ(p.hosts_permitidos(), std::set<std::string>{"crm.quenlora.example"});
    EXPECT_EQ(v.creando, std::set<std::string>{"tareas"});
    EXPECT_EQ(v.secuencia, 3u);
    EXPECT_EQ(p.lista.copia().size(), 1u);
    EXPECT_EQ(p.zoom_productos(), 1.5);
}

} // namespace
} // namespace quenlora
