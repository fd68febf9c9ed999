/*
 * Tests re-entering a product: when re-entry is admitted, the product's view is sent through the
 * panel's entry address with the current page as the place to come back to, and the page's
 * fragment is put back by script once that page loads again. A refused or unauthorized re-entry
 * ends the session and leaves a notice and a pending link, while other errors leave everything
 * untouched. The fixture plays the product source and entry address around real stored tokens. The
 * plain tests check the helpers that choose the return address, save and restore the fragment, and
 * pick the safe path for the notice.
 */
#include "acceso/reentrada.hpp"

#include <gtest/gtest.h>

#include "acceso/sesion.hpp"
#include "apoyo_acceso.hpp"

namespace quenlora {
namespace {

using namespace std::chrono_literals;
using A = Restauracion::Accion;

// A product page with both a query and a fragment, so one address tests the return destination,
// the saved fragment and the path kept for the notice.
constexpr std::string_view pagina_con_hash = "https://crm.quenlora.example/clientes?id=7#/ficha";

// Every address written in these tests must parse; value() is taken without a check.
url::Url u(std::string_view texto) {
    return url::analizar(texto).value();
}

// A signed-in person with the product "crm" open in its view. The workspace's part (the
// person's products and the entry address) is played here; the access token is the real one.
class Reentradas : public prueba::ConPanel {
  protected:
    // The view must exist before it is looked up by its label, so it is created on the main thread
    // first.
    Reentradas() {
        DescripcionVista descripcion;
        descripcion.etiqueta = "producto-crm";
        descripcion.direccion = std::string(pagina_con_hash);
        app->hilo_principal().ejecutar(
            [&] { (void)app->crear_vista(*app->ventana("main"), descripcion); });
        vista = app->vista_en_memoria("producto-crm");

        // Only the key "crm" is known; any other key, such as "tareas", finds no product.
        fuente.buscar = [](const std::string& clave) -> std::optional<FuenteDeProductos::Producto> {
            if (clave != "crm") return std::nullopt;
            return FuenteDeProductos::Producto{"CRM", "https://crm.quenlora.example/"};
        };
        // Each destination is recorded before the token is requested, so a call shows up in
        // destinos even when it then fails.
        fuente.url_de_entrada =
            [this](const std::string&,
                   const std::string& destino) -> std::expected<std::string, ErrorApp> {
            destinos.push_back(destino);
            // A failure to get an access token is returned first, so it wins over any failure set
            // in fallo_de_entrada.
            auto token = token_de_acceso_vigente(*app, sesion(), Desbloqueo::preguntando);
            if (!token) return std::unexpected(token.error());
            // When fallo_de_entrada is empty the entry succeeds.
            if (fallo_de_entrada) return std::unexpected(*fallo_de_entrada);
            // The destination is percent-encoded as one component so that decoding the "volver"
            // parameter gives back the exact page, fragment included.
            return "https://panel.quenlora.example/app/entrar?ticket=t&volver=" +
                   url::codificar_porcentajes(destino, url::Conjunto::componente);
        };

        // Both a refresh token and an access token are stored, so sesion_terminada can later check
        // that both are gone.
        guardar_refresco("refresco-1");
        Tokens tokens{prueba::token_de_identidad_sin_firmar(prueba::afirmaciones_de_ana()),
                      "acceso-1", std::nullopt, 3600};
        EXPECT_TRUE(guardar_tokens(*app, sesion(), tokens));
    }

    void reentrar(bool admitida, const std::string& clave = "crm") {
        reentrar_en_producto(*app, fuente, clave, admitida);
    }
    // Keeps only the navigations, with the 8-character "navegar " prefix removed.
    std::vector<std::string> navegaciones() {
        std::vector<std::string> r;
        for (auto& op : vista->bitacora().operaciones())
            if (op.starts_with("navegar ")) r.push_back(op.substr(8));
        return r;
    }
    std::map<std::string, HashGuardado> hashes() {
        return app->estado<HashPendiente>()->entradas.copia();
    }
    std::optional<EnlaceAbrir> pendiente() { return app->estado<Pendiente>()->enlace.copia(); }
    std::optional<Aviso> aviso() { return app->estado<AvisoDeSesion>()->aviso.copia(); }
    // Counts the emissions of one event and also requires each of them to carry a null payload.
    std::size_t emisiones_de(std::string_view evento) {
        std::size_t n = 0;
        for (auto& e : app->emisiones())
            if (e.evento == evento) {
                EXPECT_EQ(e.carga, Json(nullptr));
                ++n;
            }
        return n;
    }
    // The session counts as ended only if it was announced closed, no access token is held in
    // memory and no refresh token is stored.
    bool sesion_terminada() {
        bool anunciada = false;
        for (auto& a : app->anuncios())
            anunciada = anunciada || a.evento == anuncio_sesion_cerrada;
        return anunciada && !sesion().acceso.copia() && !prueba::refresco_guardado(*app);
    }

    FuenteDeProductos fuente;
    std::shared_ptr<memoria::VistaWebEnMemoria> vista;
    std::vector<std::string> destinos;
    // Error the entry address returns once a token has been obtained; empty means success.
    std::optional<ErrorApp> fallo_de_entrada;
};

// The saved fragment is split into origin without a trailing slash, path with query, fragment, and
// the monotonic time of saving.
TEST_F(Reentradas, AdmitidaVuelveALaMismaPaginaYLuegoDevuelveElFragmento) {
    reentrar(true);
    EXPECT_EQ(destinos, std::vector<std::string>{std::string(pagina_con_hash)});
    ASSERT_EQ(navegaciones().size(), 1u);
    EXPECT_EQ(prueba::parametros_de(navegaciones()[0])["volver"], pagina_con_hash);
    auto kept = hashes().at("crm");
    EXPECT_EQ(kept.origen, "https://crm.quenlora.example");
    EXPECT_EQ(kept.ruta, "/clientes?id=7");
    EXPECT_EQ(kept.hash, "#/ficha");
    EXPECT_EQ(kept.cuando, app->reloj_monotono().ahora());
    EXPECT_FALSE(aviso());
    EXPECT_FALSE(pendiente());
    EXPECT_TRUE(sesion().acceso.copia());
    EXPECT_EQ(emisiones_de("sesion-caducada"), 0u);

    // The panel's entry page is not the page; the product's page without its fragment is.
    vista->bitacora().limpiar();
    // Loading the panel's entry page neither runs a script nor drops the saved fragment.
    restaurar_hash_al_cargar(*app, "crm", *vista, u("https://panel.quenlora.example/app/entrar"));
    EXPECT_EQ(hashes().size(), 1u);
    restaurar_hash_al_cargar(*app, "crm", *vista, u("https://crm.quenlora.example/clientes?id=7"));
    EXPECT_EQ(vista->bitacora().operaciones(),
              std::vector<std::string>{R"(ejecutar_script location.hash = "#/ficha";)"});
    EXPECT_TRUE(hashes().empty());
}

// When re-entry is not admitted the entry address is never requested, and the pending link carries
// no path even though the page has one.
TEST_F(Reentradas, RechazadaPorElLimiteTerminaLaSesionYDejaElAviso) {
    reentrar(false);
    EXPECT_TRUE(destinos.empty());
    EXPECT_TRUE(navegaciones().empty());
    EXPECT_EQ(aviso(), (Aviso{"reentrada", "CRM"}));
    EXPECT_EQ(pendiente(), (EnlaceAbrir{"crm", std::nullopt}));
    EXPECT_TRUE(hashes().empty());
    EXPECT_TRUE(sesion_terminada());
    EXPECT_EQ(emisiones_de("sesion-caducada"), 1u);

    // The notice is handed out once; a second call finds it already taken and gets null.
    EXPECT_EQ(invocar("aviso_de_sesion"),
              Resultado(Json::parse(R"({"motivo":"reentrada","nombre":"CRM"})")));
    EXPECT_EQ(invocar("aviso_de_sesion"), Resultado(Json(nullptr)));
}

// With no access token in memory, getting one needs exactly one refresh request, and the 401
// answer ends the session.
TEST_F(Reentradas, SinTokenDeAccesoValidoElAvisoGuardaLaPaginaYSuFragmento) {
    // No access token in memory, and the panel refuses the stored refresh token.
    sesion().acceso.con([](auto& acceso) { acceso.reset(); });
    panel.responder("POST", "/api/oidc/token", prueba::con_estado(401));
    reentrar(true);
    EXPECT_EQ(peticiones_de_token().size(), 1u);
    EXPECT_TRUE(navegaciones().empty());
    EXPECT_EQ(aviso(), (Aviso{"caducada", "CRM"}));
    // Unlike a refused re-entry, an expired session keeps the path and query for the pending link,
    // and the fragment stays saved.
    EXPECT_EQ(pendiente(), (EnlaceAbrir{"crm", "/clientes?id=7"}));
    EXPECT_EQ(hashes().at("crm").hash, "#/ficha");
    EXPECT_TRUE(sesion_terminada());
    EXPECT_EQ(emisiones_de("sesion-caducada"), 1u);
}

// An unauthorized answer from the entry address is treated like an expired session.
TEST_F(Reentradas, UnPanelQueRechazaLaEntradaEsTambienUnAviso) {
    fallo_de_entrada = ErrorApp::unauthorized();
    // On the root page the product reopens at its start page.
    vista->fijar_direccion("https://crm.quenlora.example/");
    reentrar(true);
    EXPECT_EQ(aviso(), (Aviso{"caducada", "CRM"}));
    EXPECT_EQ(pendiente(), (EnlaceAbrir{"crm", std::nullopt}));
    EXPECT_TRUE(sesion_terminada());
}

// The same fixture runs every error in turn, so each pass also checks that earlier passes left no
// navigation, notice or emission.
TEST_F(Reentradas, OtrosFallosDejanLaVistaEnSuPaginaSinAviso) {
    for (const auto& fallo : {ErrorApp::red("conexión rechazada"), ErrorApp::panel(500, "x"),
                              ErrorApp::bloqueada(), ErrorApp::interno("y"), ErrorApp::reloj()}) {
        SCOPED_TRACE(describir_error_app(fallo));
        fallo_de_entrada = fallo;
        reentrar(true);
        EXPECT_TRUE(navegaciones().empty());
        EXPECT_FALSE(aviso());
        EXPECT_FALSE(pendiente());
        EXPECT_TRUE(sesion().acceso.copia());
        EXPECT_EQ(emisiones_de("sesion-caducada"), 0u);
    }
}

// An unknown product key and a closed view both stop before the entry address is requested.
TEST_F(Reentradas, SinProductoOSinVistaNoPasaNada) {
    reentrar(true, "tareas");
    ASSERT_TRUE(vista->cerrar());
    reentrar(true);
    EXPECT_TRUE(destinos.empty());
    EXPECT_TRUE(hashes().empty());
    EXPECT_FALSE(aviso());
    EXPECT_TRUE(sesion().acceso.copia());
}

// The current page is used only when it has the product's scheme, host and port and no user or
// password; host case and the default port 443 are normalised, and the "?" is kept. In any other
// case, including no page at all, the product's address is returned unchanged, even when it does
// not parse.
TEST(Reentrada, LaVueltaEsLaPaginaSoloSiEsDelPropioProductoYLimpia) {
    const std::string producto = "https://crm.quenlora.example/inicio";
    const struct {
        std::optional<std::string> actual;
        std::string producto;
        std::string vuelta;
    } casos[] = {
        {std::string(pagina_con_hash), producto, std::string(pagina_con_hash)},
        {"https://CRM.quenlora.example:443/a?", producto, "https://crm.quenlora.example/a?"},
        {std::nullopt, producto, producto},
        {"https://panel.quenlora.example/entrar", producto, producto},
        {"http://crm.quenlora.example/a", producto, producto},
        {"https://crm.quenlora.example:8443/a", producto, producto},
        {"https://ana@crm.quenlora.example/a", producto, producto},
        {"https://:clave@crm.quenlora.example/a", producto, producto},
        {"https://crm.quenlora.example/a", "no es una dirección", "no es una dirección"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.actual.value_or("(ninguna)"));
        std::optional<url::Url> actual;
        if (c.actual) actual = u(*c.actual);
        EXPECT_EQ(url_de_vuelta(actual, c.producto), c.vuelta);
    }
}

// A fragment of 500 characters counting "#" is saved, 501 is not; an empty fragment, no fragment
// and no address save nothing.
TEST(Reentrada, SoloSeGuardaUnFragmentoCortoYSinControles) {
    const auto ahora = RelojMonotono::Instante{} + 1h;
    const struct {
        std::string direccion;
        std::optional<std::string> hash;
    } casos[] = {
        {"https://crm.quenlora.example/a#" + std::string(499, 'f'), "#" + std::string(499, 'f')},
        {"https://crm.quenlora.example/a#" + std::string(500, 'f'), std::nullopt},
        {"https://crm.quenlora.example/a#", std::nullopt},
        {"https://crm.quenlora.example/a", std::nullopt},
        // Written escaped, as the page's address holds it.
        {"https://crm.quenlora.example/a#/\x01\xC3\xB1", "#/%01%C3%B1"},
    };
    // Each case starts from an empty store, so an entry present afterwards came from that single
    // call.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.direccion.substr(0, 40));
        HashPendiente pendientes;
        guardar_hash_pendiente(pendientes, "crm", u(c.direccion), ahora);
        auto entradas = pendientes.entradas.copia();
        if (!c.hash) {
            EXPECT_TRUE(entradas.empty());
            continue;
        }
        ASSERT_EQ(entradas.size(), 1u);
        EXPECT_EQ(entradas.at("crm").hash, *c.hash);
    }
    HashPendiente pendientes;
    guardar_hash_pendiente(pendientes, "crm", std::nullopt, ahora);
    EXPECT_TRUE(pendientes.entradas.copia().empty());
}

// The page matches only on scheme, host, port, path and query, all exactly; the current fragment
// does not matter, except that when it already equals the saved one the entry is removed rather
// than run. An entry up to 600 seconds old is restored; at 601 seconds it is removed.
TEST(Reentrada, ElFragmentoSeRestauraSoloEnSuPaginaYDuranteDiezMinutos) {
    const auto cuando = RelojMonotono::Instante{} + 1h;
    const HashGuardado guardado{"https://crm.quenlora.example", "/clientes?id=7", "#/ficha",
                                cuando};
    const struct {
        std::string pagina;
        std::chrono::seconds despues;
        Restauracion esperada;
    } casos[] = {
        {"https://crm.quenlora.example/clientes?id=7",
         0s,
         {A::ejecutar, R"(location.hash = "#/ficha";)"}},
        {"https://crm.quenlora.example/clientes?id=7#/otra",
         600s,
         {A::ejecutar, R"(location.hash = "#/ficha";)"}},
        {"https://crm.quenlora.example/clientes?id=7", 601s, {A::quitar, {}}},
        {"https://crm.quenlora.example/clientes?id=7#/ficha", 5s, {A::quitar, {}}},
        {"https://crm.quenlora.example/clientes?id=8", 5s, {A::conservar, {}}},
        {"https://crm.quenlora.example/clientes", 5s, {A::conservar, {}}},
        {"https://crm.quenlora.example/clientes?id=7&x", 5s, {A::conservar, {}}},
        {"https://panel.quenlora.example/clientes?id=7", 5s, {A::conservar, {}}},
        {"http://crm.quenlora.example/clientes?id=7", 5s, {A::conservar, {}}},
        // Too old wins over another page.
        {"https://panel.quenlora.example/app/entrar", 601s, {A::quitar, {}}},
    };
    // The time passed is the saving time plus the case's delay, so each delay reads directly as
    // the entry's age.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pagina + " +" + std::to_string(c.despues.count()) + "s");
        EXPECT_EQ(restaurar_hash(guardado, u(c.pagina), cuando + c.despues), c.esperada);
    }
    // A fragment that needs escaping in a script stays one string.
    HashGuardado raro = guardado;
    // The double quote and backslash must come out escaped, giving one JavaScript string literal.
    raro.hash = R"(#/a"b\c)";
    EXPECT_EQ(restaurar_hash(raro, u("https://crm.quenlora.example/clientes?id=7"), cuando).script,
              R"(location.hash = "#/a\"b\\c";)");
}

// The path and query are kept only if there is an address, the path is not just "/", the path has
// no "@" or encoded slash, and it is not very long; the fragment is always dropped.
TEST(Reentrada, LaPaginaDelAvisoSoloSeGuardaSiEsUtilYSegura) {
    const struct {
        std::optional<std::string> direccion;
        std::optional<std::string> ruta;
    } casos[] = {
        {std::nullopt, std::nullopt},
        {"https://crm.quenlora.example/", std::nullopt},
        {"https://crm.quenlora.example/?", "/?"},
        {"https://crm.quenlora.example/a/b?c=d#e", "/a/b?c=d"},
        {"https://crm.quenlora.example/a@b", std::nullopt},
        {"https://crm.quenlora.example/a%2Fb", std::nullopt},
        {"https://crm.quenlora.example/" + std::string(1000, 'a'), std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.direccion.value_or("(ninguna)").substr(0, 50));
        std::optional<url::Url> direccion;
        if (c.direccion) direccion = u(*c.direccion);
        EXPECT_EQ(ruta_con_consulta_segura(direccion), c.ruta);
    }
}

} // namespace
} // namespace quenlora
