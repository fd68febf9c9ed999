/*
 * Checks how the person's product list is fetched from the panel and stored, and how the address
 * that opens a product is built. `ConLista` and `ConEntrada` build on `ConPanel`, whose `panel`
 * answers each method and path with the canned response given to `responder` or `encolar` and
 * records every request it receives. `invocar` runs a command by name against `app` and returns
 * its JSON result or error. The list comes from a GET to `/api/oidc/productos`. An entry asks
 * `/api/oidc/ticket` for a ticket; with one, the product is entered through the panel's
 * `/app/entrar`, and without one, through its own address.
 */
#include "espacio/lista_productos.hpp"

#include <gtest/gtest.h>

#include "apoyo_espacio.hpp"
#include "espacio/entrada.hpp"
#include "espacio/producto.hpp"

namespace quenlora {
namespace {

using namespace std::chrono_literals;
using prueba::con_cuerpo;
using prueba::ConPanel;
using prueba::invocar;
using prueba::PeticionRecibida;
using prueba::RespuestaDePrueba;
using prueba::Retencion;

// Builds one product in object form with every field present, so the body parses whatever the key
// or address.
Json producto(std::string clave, std::string url) {
    return {{"clave", clave},
            {"nombre", clave},
            {"url", url},
            {"icono", nullptr},
            {"servicio", nullptr}};
}

struct ConLista : ConPanel {
    // Returns a copy taken from `productos.lista`, so an assertion sees the stored list as it was
    // when called.
    std::vector<Producto> guardada() { return productos.lista.copia(); }
    // Keeps only the recorded requests whose path is exactly `ruta`; the method is not compared,
    // so callers check it themselves.
    std::vector<PeticionRecibida> peticiones_a(std::string_view ruta) {
        std::vector<PeticionRecibida> r;
        for (auto& p : panel.peticiones())
            if (p.ruta == ruta) r.push_back(std::move(p));
        return r;
    }
    // The panel's own host, which the assertions below expect in the allowed set whatever the list
    // holds.
    std::string host_del_panel() { return url::analizar(panel.origen())->nombre_host(); }
};

TEST(ListaDeProductos, SeGuardaConLosHostsPermitidosYDespiertaAlCorreo) {
    ConLista c;
    // The body mixes the object form with the five-element array form and adds an unknown `extra`
    // field; `viejo` (plain http) and `roto` (not an address) are both absent from the result
    // below.
    c.panel.responder("GET", "/api/oidc/productos", con_cuerpo(200, R"({"productos":[
          {"clave":"crm","nombre":"CRM","url":"https://CRM.Quenlora.example:8443/app/","icono":"crm.svg","servicio":"crm","extra":[1]},
          {"clave":"viejo","nombre":"Viejo","url":"http://viejo.quenlora.example/"},
          {"clave":"roto","nombre":"Roto","url":"no es una url"},
          ["tareas","Tareas","https://tareas.quenlora.example/",null,null]
        ],"version":2})"));
    Resultado r = invocar(c.app, "productos_de_la_persona");
    ASSERT_TRUE(r) << r.error().dump();
    // The result keeps input order and drops the unknown field; the address is returned exactly as
    // sent, uppercase and port included.
    EXPECT_EQ(json::compacto(*r),
              R"([{"clave":"crm","nombre":"CRM","url":"https://CRM.Quenlora.example:8443/app/",)"
              R"("icono":"crm.svg","servicio":"crm"},{"clave":"tareas","nombre":"Tareas",)"
              R"("url":"https://tareas.quenlora.example/","icono":null,"servicio":null}])");
    ASSERT_EQ(c.guardada().size(), 2u);
    EXPECT_EQ(c.guardada()[1].clave, "tareas");
    // Hosts are lowercased and lose their port: `CRM.Quenlora.example:8443` becomes
    // `crm.quenlora.example`.
    EXPECT_EQ(c.productos.hosts_permitidos(),
              (std::set<std::string>{"crm.quenlora.example", "tareas.quenlora.example",
                                     c.host_del_panel()}));
    // A successful fetch leaves the `Monitor` notice pending.
    EXPECT_TRUE(c.app.estado<Monitor>()->aviso.pendiente());
    auto pedidas = c.peticiones_a("/api/oidc/productos");
    ASSERT_EQ(pedidas.size(), 1u);
    EXPECT_EQ(pedidas[0].metodo, "GET");
    // The stored access token goes out as a bearer header.
    EXPECT_EQ(pedidas[0].cabecera("Authorization"), "Bearer acceso-1");

    // An empty list empties the stored one and leaves the panel's host alone.
    c.panel.responder("GET", "/api/oidc/productos", con_cuerpo(200, R"([[]])"));
    // `[[]]` is the array form of the response: one element, the product list, here empty.
    EXPECT_EQ(invocar(c.app, "productos_de_la_persona"), Resultado(Json::array()));
    EXPECT_TRUE(c.guardada().empty());
    EXPECT_EQ(c.productos.hosts_permitidos(), std::set<std::string>{c.host_del_panel()});
}

TEST(ListaDeProductos, UnFalloContestaSuErrorYNoCambiaNada) {
    struct Caso {
        RespuestaDePrueba respuesta;
        std::string kind;
        std::string mensaje;
    };
    const std::string largo(300, 'k');
    // A 401 becomes `unauthorized`; any other non-200 becomes `panel` with the status and body; a
    // 200 whose body has trailing text, a duplicate key at any depth, a wrong type or a wrong
    // array length becomes `interno`. Only the message prefix is compared.
    const Caso casos[] = {
        {con_cuerpo(401, "fuera"), "unauthorized", "hace falta volver a entrar"},
        {con_cuerpo(500, "se cayó la base"), "panel", "el panel respondió 500: se cayó la base"},
        {con_cuerpo(503, ""), "panel", "el panel respondió 503: "},
        {con_cuerpo(200, "<html>mantenimiento</html>"), "interno", "error interno: "},
        {con_cuerpo(200, R"({"productos":[]} basura)"), "interno", "error interno: "},
        {con_cuerpo(200, R"({"productos":[],"productos":[]})"), "interno", "error interno: "},
        {con_cuerpo(200,
                    R"({"productos":[{"clave":"a","clave":"b","nombre":"A","url":"https://a/"}]})"),
         "interno", "error interno: "},
        {con_cuerpo(200, R"({"productos":[{"clave":1,"nombre":"A","url":"https://a/"}]})"),
         "interno", "error interno: invalid type: an integer, expected a string in field `clave`"},
        {con_cuerpo(200, R"({"productos":[["a","A","https://a/",null]]})"), "interno",
         "error interno: invalid length 4, expected struct Producto with 5 elements"},
        {con_cuerpo(200, R"({"productos":[{"nombre":"A","url":"https://a/"}]})"), "interno",
         "error interno: missing field `clave`"},
        {con_cuerpo(200, R"({"lista":[]})"), "interno", "error interno: missing field `productos`"},
        {con_cuerpo(200, R"([[],[]])"), "interno",
         "error interno: invalid length 2, expected struct Respuesta with 1 element"},
        {con_cuerpo(200, R"("productos")"), "interno",
         "error interno: invalid type: a string, expected struct Respuesta"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.respuesta.cuerpo);
        ConLista c;
        // Each case starts from a stored list and host set, so the checks below show a failure
        // leaves both as they were.
        c.productos.lista.con([](auto& l) { l = {{"crm", "CRM", "https://crm/", {}, {}}}; });
        c.productos.fijar_hosts_permitidos({"crm"});
        c.panel.responder("GET", "/api/oidc/productos", caso.respuesta);
        Resultado r = invocar(c.app, "productos_de_la_persona");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error()["kind"], caso.kind);
        EXPECT_TRUE(r.error()["message"].get<std::string>().starts_with(caso.mensaje))
            << r.error().dump();
        EXPECT_EQ(c.guardada().size(), 1u);
        EXPECT_EQ(c.productos.hosts_permitidos(), std::set<std::string>{"crm"});
        // Unlike a success, a failure does not leave the notice pending.
        EXPECT_FALSE(c.app.estado<Monitor>()->aviso.pendiente());
    }
}

TEST(ListaDeProductos, LaClaveSeTomaComoLlegaAunqueSeaLarga) {
    ConLista c;
    const std::string larga(300, 'K');
    c.panel.responder(
        "GET", "/api/oidc/productos",
        con_cuerpo(200, json::compacto(Json{{"productos", {producto(larga, "https://k/")}}})));
    Resultado r = invocar(c.app, "productos_de_la_persona");
    ASSERT_TRUE(r) << r.error().dump();
    EXPECT_EQ((*r)[0]["clave"], larga);
    // Lookup matches the 300-character key exactly as it arrived.
    EXPECT_EQ(buscar_producto(c.app, c.productos, larga)->url, "https://k/");
}

TEST(ListaDeProductos, SinSesionNiClienteNiPanelNoSeGuardaNada) {
    ConLista c;
    // Dropping the access token makes the command refuse before any request reaches the panel.
    c.app.estado<Sesion>()->acceso.con([](auto& a) { a.reset(); });
    EXPECT_EQ(invocar(c.app, "productos_de_la_persona"), prueba::rechazo(ErrorApp::unauthorized()));
    EXPECT_TRUE(c.panel.peticiones().empty());

    ConLista sin_cliente;
    // Without an HTTP client the error is `interno`, not a network error.
    sin_cliente.app.fijar_cliente_http(std::nullopt);
    Resultado r = invocar(sin_cliente.app, "productos_de_la_persona");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error()["kind"], "interno");

    ConLista sin_panel;
    // Pointing the panel at port 1 on loopback makes the request fail to connect, which is
    // reported as `red`.
    sin_panel.app.sistema_en_memoria().fijar_variable("QUENLORA_PANEL_URL", "https://127.0.0.1:1");
    r = invocar(sin_panel.app, "productos_de_la_persona");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error()["kind"], "red");
}

TEST(ListaDeProductos, BuscarProductoYLaCuentaAEliminar) {
    ConLista c;
    // `cuenta-eliminar` is found even with an empty stored list; its address is the panel's origin
    // plus `/cuenta/eliminar`.
    auto cuenta = buscar_producto(c.app, c.productos, "cuenta-eliminar");
    ASSERT_TRUE(cuenta);
    EXPECT_EQ(*cuenta, (Producto{"cuenta-eliminar", "Cuenta", c.panel.origen() + "/cuenta/eliminar",
                                 std::nullopt, std::nullopt}));
    EXPECT_EQ(buscar_producto(c.app, c.productos, "crm"),
              std::unexpected(ErrorApp::interno("producto desconocido: crm")));
    c.productos.lista.con([](auto& l) {
        // With two entries under one key, lookup returns the first.
        l = {{"crm", "CRM", "https://crm/1", {}, {}}, {"crm", "CRM", "https://crm/2", {}, {}}};
    });
    EXPECT_EQ(buscar_producto(c.app, c.productos, "crm")->url, "https://crm/1");
    // Keys are compared case-sensitively.
    EXPECT_FALSE(buscar_producto(c.app, c.productos, "CRM"));
}

// --- Entry addresses ---

struct ConEntrada : ConLista {
    // Wraps `url_de_entrada_producto` with a product named `X` and, by default, the real ticket
    // time limit.
    std::expected<std::string, ErrorApp>
    entrada(const std::string& url, std::chrono::milliseconds limite = limite_del_ticket,
            const std::string& clave = "crm") {
        return url_de_entrada_producto(app, *app.estado<Sesion>(), {clave, "X", url, {}, {}},
                                       Desbloqueo::preguntando, limite);
    }
};

TEST(EntradaDeProducto, ConTicketSeEntraPorElPanelYVuelveALaDireccionDelProducto) {
    ConEntrada c;
    // A ticket containing a space and `&` checks that it is form-encoded: space as `+`, `&` as
    // `%26`.
    c.panel.responder("POST", "/api/oidc/ticket", con_cuerpo(200, R"({"ticket":"t 1&2"})"));
    const std::string panel = c.panel.origen();
    // For a product on another host, `volver` carries the whole address, fragment included,
    // percent-encoded.
    EXPECT_EQ(
        c.entrada("https://crm.quenlora.example/app/?a=1#x"),
        panel +
            "/app/"
            "entrar?ticket=t+1%262&volver=https%3A%2F%2Fcrm.quenlora.example%2Fapp%2F%3Fa%3D1%23x");
    // A product on the panel's origin returns to its path and query, without the fragment.
    EXPECT_EQ(c.entrada(panel + "/informes/mes?a=b c#frag"),
              panel + "/app/entrar?ticket=t+1%262&volver=%2Finformes%2Fmes%3Fa%3Db%2520c");
    auto pedidas = c.peticiones_a("/api/oidc/ticket");
    ASSERT_EQ(pedidas.size(), 2u);
    EXPECT_EQ(pedidas[0].metodo, "POST");
    EXPECT_EQ(pedidas[0].cabecera("Authorization"), "Bearer acceso-1");
    EXPECT_EQ(pedidas[0].cabecera("Content-Type"), "application/json");
    // The ticket request is a JSON POST that names the platform.
    EXPECT_EQ(pedidas[0].cuerpo, R"({"plataforma":"escritorio"})");
    // The array form of the ticket.
    c.panel.responder("POST", "/api/oidc/ticket", con_cuerpo(200, R"(["t2"])"));
    EXPECT_EQ(c.entrada("https://crm.quenlora.example/"),
              panel + "/app/entrar?ticket=t2&volver=https%3A%2F%2Fcrm.quenlora.example%2F");
}

TEST(EntradaDeProducto, UnTicketQueNoLlegaDejaEntrarPorLaDireccionPropia) {
    // Server errors, a missing, non-string or duplicated ticket and a body that is not JSON all
    // lead to the fallback.
    const RespuestaDePrueba respuestas[] = {
        con_cuerpo(500, "roto"),
        con_cuerpo(403, ""),
        con_cuerpo(200, R"({"otro":"x"})"),
        con_cuerpo(200, R"({"ticket":1})"),
        con_cuerpo(200, R"({"ticket":"a","ticket":"b"})"),
        con_cuerpo(200, "no es json"),
        con_cuerpo(404, ""),
    };
    for (const auto& respuesta : respuestas) {
        SCOPED_TRACE(respuesta.cuerpo);
        ConEntrada c;
        c.panel.responder("POST", "/api/oidc/ticket", respuesta);
        // The fallback is the product's own address normalized: the host comes back lowercased.
        EXPECT_EQ(c.entrada("https://CRM.quenlora.example/app"),
                  "https://crm.quenlora.example/app");
    }
    // No client, or a panel that cannot be reached.
    ConEntrada c;
    c.app.fijar_cliente_http(std::nullopt);
    EXPECT_EQ(c.entrada("https://crm.quenlora.example/"), "https://crm.quenlora.example/");
    c.app.sistema_en_memoria().fijar_variable("QUENLORA_PANEL_URL", "https://127.0.0.1:1");
    EXPECT_EQ(c.entrada("https://crm.quenlora.example/"), "https://crm.quenlora.example/");
}

TEST(EntradaDeProducto, UnTicketQueElPanelRechazaNoSeTomaPorUnaCaida) {
    // The panel's refusal of the ticket, which asking again would not change, against the
    // statuses that say it could not answer now.
    const struct {
        int estado;
        bool rechazado;
    } casos[] = {{400, true},  {403, true},  {404, true},  {409, true},  {410, true},
                 {422, true},  {408, false}, {429, false}, {500, false}, {502, false},
                 {503, false}, {504, false}, {302, false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.estado);
        ConEntrada c;
        c.panel.responder("POST", "/api/oidc/ticket", con_cuerpo(caso.estado, ""));
        auto entrada = entrada_de_producto(c.app, *c.app.estado<Sesion>(),
                                           {"crm", "CRM", "https://crm.quenlora.example/", {}, {}},
                                           Desbloqueo::preguntando);
        ASSERT_TRUE(entrada);
        // The product opens at its own address either way.
        EXPECT_EQ(entrada->direccion, "https://crm.quenlora.example/");
        ASSERT_TRUE(entrada->sin_ticket);
        // Every status here is recorded as a `panel` error, whether or not it counts as a refusal.
        EXPECT_EQ(entrada->sin_ticket->tipo, TipoError::panel);
        EXPECT_EQ(ticket_rechazado(*entrada->sin_ticket), caso.rechazado);
    }
    // No answer, a time-out, a wrong clock and the other kinds are never the panel's refusal.
    for (const auto& otro : {ErrorApp::red("conexión rechazada"), ErrorApp::timeout(10'000),
                             ErrorApp::reloj(), ErrorApp::interno("x"), ErrorApp::unauthorized()})
        EXPECT_FALSE(ticket_rechazado(otro)) << nombre_tipo(otro.tipo);
}

TEST(EntradaDeProducto, ElTicketTieneDiezSegundosYPasadoElLimiteSeEntraSinEl) {
    // The request built for the ticket carries a ten-second wait and the panel's ticket path.
    const auto peticion = peticion_de_ticket("https://panel", "tok");
    EXPECT_EQ(peticion.espera, std::optional<std::chrono::milliseconds>(10s));
    EXPECT_EQ(peticion.url, "https://panel/api/oidc/ticket");

    // The same bound, shortened so that the test does not wait ten seconds.
    ConEntrada c;
    auto retenida = con_cuerpo(200, R"({"ticket":"tarde"})");
    // `Retencion::respuesta` holds the answer back so that the 300 ms limit runs out first.
    retenida.retener = Retencion::respuesta;
    c.panel.responder("POST", "/api/oidc/ticket", retenida);
    const auto antes = std::chrono::steady_clock::now();
    EXPECT_EQ(c.entrada("https://crm.quenlora.example/", 300ms), "https://crm.quenlora.example/");
    // The five-second bound shows the call returned on its own limit rather than waiting for the
    // held answer.
    EXPECT_LT(std::chrono::steady_clock::now() - antes, 5s);
    // Releases the held response so the fake panel can finish.
    c.panel.liberar();
}

TEST(EntradaDeProducto, LaEntradaSinTicketDiceQueElPanelNoContesto) {
    ConEntrada c;
    auto sesion = c.app.estado<Sesion>();
    const Producto crm{"crm", "CRM", "https://crm.quenlora.example/", {}, {}};
    c.panel.encolar("POST", "/api/oidc/ticket", con_cuerpo(503, "mantenimiento"));
    auto caida = entrada_de_producto(c.app, *sesion, crm, Desbloqueo::preguntando);
    ASSERT_TRUE(caida);
    EXPECT_EQ(caida->direccion, "https://crm.quenlora.example/");
    // The 503 is kept in `sin_ticket` with an empty body; `mantenimiento` is not carried over.
    EXPECT_EQ(caida->sin_ticket, ErrorApp::panel(503, ""));

    auto retenida = con_cuerpo(200, R"({"ticket":"tarde"})");
    retenida.retener = Retencion::respuesta;
    c.panel.encolar("POST", "/api/oidc/ticket", retenida);
    auto tarde = entrada_de_producto(c.app, *sesion, crm, Desbloqueo::preguntando, 300ms);
    c.panel.liberar();
    ASSERT_TRUE(tarde);
    ASSERT_TRUE(tarde->sin_ticket);
    // A ticket that arrives too late is recorded as `red`, not as `timeout`.
    EXPECT_EQ(tarde->sin_ticket->tipo, TipoError::red);

    c.panel.responder("POST", "/api/oidc/ticket", con_cuerpo(200, R"({"ticket":"t"})"));
    auto con_ticket = entrada_de_producto(c.app, *sesion, crm, Desbloqueo::preguntando);
    ASSERT_TRUE(con_ticket);
    EXPECT_FALSE(con_ticket->sin_ticket);
    // With a ticket, `sin_ticket` stays empty and the address goes through the panel.
    EXPECT_TRUE(con_ticket->direccion.starts_with(c.panel.origen() + "/app/entrar?ticket=t&"));
}

TEST(EntradaDeProducto, SoloElTokenUn401OUnaDireccionInservibleSonErrores) {
    ConEntrada c;
    // A 401 on the ticket request is an error instead of a fallback.
    c.panel.responder("POST", "/api/oidc/ticket", con_cuerpo(401, ""));
    EXPECT_EQ(c.entrada("https://crm.quenlora.example/"),
              std::unexpected(ErrorApp::unauthorized()));
    auto mala = c.entrada("no es una url");
    ASSERT_FALSE(mala);
    EXPECT_EQ(mala.error().tipo, TipoError::interno);
    c.app.estado<Sesion>()->acceso.con([](auto& a) { a.reset(); });
    EXPECT_EQ(c.entrada("https://crm.quenlora.example/"),
              std::unexpected(ErrorApp::unauthorized()));
    // Of the three calls above, only the 401 one reached the panel: a bad product address and a
    // missing token stop before any request.
    EXPECT_EQ(c.peticiones_a("/api/oidc/ticket").size(), 1u);
    // A panel origin that does not parse is an `interno` error.
    auto sin_panel = url_de_entrada_con_ticket("no es url", "t", "v");
    ASSERT_FALSE(sin_panel);
    EXPECT_EQ(sin_panel.error().tipo, TipoError::interno);
}

TEST(EntradaDeProducto, ElCorreoDelPanelEntraPorSuHostSinTicket) {
    ConEntrada c;
    c.panel.responder("POST", "/api/oidc/ticket", con_cuerpo(200, R"({"ticket":"t"})"));
    const std::string panel = c.panel.origen();
    // Key `correo` at exactly the panel's `/productos/correo` opens the mail host directly; query
    // and fragment do not matter and no ticket is requested.
    EXPECT_EQ(c.entrada(panel + "/productos/correo?x=1#y", limite_del_ticket, "correo"),
              "https://correo.quenlora.example/");
    EXPECT_TRUE(c.peticiones_a("/api/oidc/ticket").empty());
    // Anything else gets a ticket like any product.
    for (const auto& [url, clave] : std::vector<std::pair<std::string, std::string>>{
             {panel + "/productos/correo/", "correo"},
             {panel + "/productos/correo", "crm"},
             {"https://otro.quenlora.example/productos/correo", "correo"},
         }) {
        SCOPED_TRACE(url + " " + clave);
        // A trailing slash, another key or another host each gets a ticket like any other product.
        EXPECT_TRUE(c.entrada(url, limite_del_ticket, clave)->starts_with(panel + "/app/entrar?"));
    }
}

TEST(EntradaDeProducto, LaVueltaAlPanel) {
    struct Caso {
        std::string producto, panel, vuelta;
    };
    const Caso casos[] = {
        {"https://panel.x/a/b?c=1#f", "https://panel.x", "/a/b?c=1"},
        {"https://panel.x:443/a?", "https://panel.x", "/a?"},
        {"https://panel.x/", "https://panel.x", "/"},
        {"https://crm.x/a?c=1#f", "https://panel.x", "https://crm.x/a?c=1#f"},
        {"https://panel.x:8443/a", "https://panel.x", "https://panel.x:8443/a"},
        {"no url", "https://panel.x", "no url"},
        {"https://panel.x/a", "no url", "https://panel.x/a"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(url_de_vuelta_al_panel(caso.producto, caso.panel), caso.vuelta) << caso.producto;
}

} // namespace
} // namespace quenlora
