// The shell's updater against an update double over TLS on 127.0.0.1, with a key pair the test
// makes and a program folder in a temporary folder; the page's calls go through the bridge.

#include "nucleo/actualizador.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "apoyo/app_en_memoria.hpp"
#include "apoyo/carpeta_temporal.hpp"
#include "apoyo/procesos.hpp"
#include "base/archivo.hpp"
#include "dobles/firma_de_prueba.hpp"
#include "dobles/servidor_de_prueba.hpp"
#include "nucleo/comandos.hpp"
#include "nucleo/complementos.hpp"
#include "plataforma/memoria/aplicacion.hpp"

namespace quenlora {
namespace {

namespace fs = std::filesystem;
using prueba::RespuestaDePrueba;

// primera is what the first default address becomes on this machine once its target and arch marks
// are filled in, as the test on marks shows with linux and x86_64; segunda is the second default
// address, which has no marks.
const std::string primera = "/apps/latest-linux-x86_64.json";
const std::string segunda = "/apps/latest.json";
const std::string ruta_del_paquete = "/descargas/quenlora-48.0.0.tar";

// A shell script that prints its version to standard error, so ejecutar_programa can tell which
// build is installed: "47.0.0" gives "version 47.0.0\n".
std::string programa_que_dice(std::string_view version) {
    return "#!/bin/sh\necho \"version " + std::string(version) + "\" >&2\n";
}

// The version goes both to prueba::paquete_publicado and into the script, so after install the
// program reports the version it was packaged with.
std::string paquete_de(std::string_view version) {
    return prueba::paquete_publicado(version, programa_que_dice(version));
}

// A bare response with a status and an optional body, and no headers.
RespuestaDePrueba respuesta(int estado, std::string cuerpo = {}) {
    RespuestaDePrueba r;
    r.estado = estado;
    r.cuerpo = std::move(cuerpo);
    return r;
}

// Serialises the body and labels it as JSON, the form the manifest addresses are expected to
// answer with.
RespuestaDePrueba json(int estado, const Json& cuerpo) {
    auto r = respuesta(estado, cuerpo.dump());
    r.cabeceras = {{"Content-Type", "application/json"}};
    return r;
}

// Fields initialise in declaration order, so autoridad comes before servidor, which is built from
// it, and tmp comes before carpeta, which sits inside it. anotado collects the updater's
// per-address notes and registrado its log lines; both are filled by lambdas that capture this.
struct ConActualizador {
    prueba::AutoridadDePrueba autoridad;
    prueba::ServidorDePrueba servidor{autoridad};
    prueba::ClavesDeFirma claves;
    prueba::CarpetaTemporal tmp;
    fs::path carpeta = tmp.ruta() / "quenlora";
    std::vector<std::string> anotado;
    std::vector<std::string> registrado;
    TablaDeComandos tabla{filas_de_complementos()};
    memoria::AplicacionEnMemoria app;
    std::shared_ptr<Actualizador> actualizador;

    // With no clave, the updater gets the test's own public key; an empty string gives it none.
    // Each entry of rutas becomes one address, tried in order.
    explicit ConActualizador(std::optional<std::string> clave = std::nullopt,
                             std::vector<std::string> rutas = {
                                 "/apps/latest-{{target}}-{{arch}}.json", "/apps/latest.json"}) {
        // Installs a 47.0.0 program and the empty quenlora-actualizable marker. The test on
        // folders that are not updated shows the updater will not look for versions without this
        // marker.
        fs::create_directory(carpeta);
        EXPECT_TRUE(archivo::escribir_atomico(carpeta / "quenlora", programa_que_dice("47.0.0")));
        // The script must be executable or ejecutar_programa could not run it.
        fs::permissions(carpeta / "quenlora", fs::perms(0755));
        EXPECT_TRUE(archivo::escribir_atomico(carpeta / "quenlora-actualizable", ""));

        AjustesDelActualizador a;
        // Every route is put behind the TLS double's origin, so all manifest requests go to it.
        for (const auto& ruta : rutas)
            a.direcciones.push_back(servidor.origen() + ruta);
        a.clave_publica = clave.value_or(claves.publica());
        a.version_actual = "47.0.0";
        a.programa = carpeta / "quenlora";
        OpcionesClienteHttp op;
        // The client trusts only the test authority's root, which is what lets it reach the double
        // over TLS.
        op.raices_pem = autoridad.certificado_pem();
        auto cliente = ClienteHttp::crear(op);
        // The factory hands out the one client made here on every call.
        a.cliente = [cliente] { return cliente; };
        a.anotar = [this](std::string_view linea) { anotado.emplace_back(linea); };
        a.registrar = [this](std::string_view linea) { registrado.emplace_back(linea); };
        actualizador = std::make_shared<Actualizador>(std::move(a));
        // The updater is registered as managed state and a main window and a dispatcher are set
        // up, so bridge calls such as plugin:updater|check reach it through tabla.
        app.estados().gestionar(actualizador);
        app.anadir_ventana("main");
        app.fijar_despachador([this](Llamada& ll) { return tabla.despachar(ll); });
    }

    // The manifest offering `version` with the package of `paquete`, signed by `firma_de`.
    Json manifiesto(std::string_view version, const std::string& paquete,
                    const prueba::ClavesDeFirma& firma_de) {
        // version_minima is an extra field, and the first test expects it back unchanged under
        // manifiesto in the check result. The only platform entry is linux-x86_64, signed over
        // paquete with firma_de's key.
        return {{"version", version},
                {"notes", "Mejoras"},
                {"pub_date", "2026-12-01T10:00:00Z"},
                {"platforms",
                 {{"linux-x86_64",
                   {{"url", servidor.origen() + ruta_del_paquete},
                    {"signature", firma_de.firmar(paquete)}}}}},
                {"version_minima", "47.1.0"}};
    }
    // Registers the bytes the manifest's url points at, so a download gets them with status 200.
    void servir_paquete(const std::string& paquete) {
        servidor.responder("GET", ruta_del_paquete, respuesta(200, paquete));
    }
    // Calls go through the app's bridge as a page's would, not straight to the updater.
    Resultado invocar(const std::string& comando, Json argumentos = Json::object()) {
        return prueba::invocar(app, comando, std::move(argumentos));
    }
    // Only standard error is returned, which is where programa_que_dice writes its version line.
    std::string ejecutar_programa() const {
        return prueba::ejecutar({(carpeta / "quenlora").string()}, {}).errores;
    }
    // The names in the program's folder and in the folder around it.
    std::vector<std::string> contenido() const {
        // Both the temporary folder and the program folder are listed, relative to the temporary
        // folder, and sorted, so two snapshots compare equal whatever order the directory listing
        // gives.
        std::vector<std::string> nombres;
        for (const auto& raiz : {tmp.ruta(), carpeta})
            for (const auto& e : fs::directory_iterator(raiz))
                nombres.push_back(fs::relative(e.path(), tmp.ruta()).string());
        std::sort(nombres.begin(), nombres.end());
        return nombres;
    }
    // Request paths in the order the double received them, which shows which addresses were tried
    // and in what order.
    std::vector<std::string> rutas_pedidas() const {
        std::vector<std::string> rutas;
        for (const auto& p : servidor.peticiones())
            rutas.push_back(p.ruta);
        return rutas;
    }
};

// Refusals come back as a JSON string in the error side of Resultado.
Resultado rechazo(std::string_view texto) {
    return std::unexpected(Json(texto));
}

TEST(Actualizador, UnPaqueteFirmadoSeEncuentraSeInstalaYElProgramaSeReiniciaEnEl) {
    ConActualizador c;
    const std::string paquete = paquete_de("48.0.0");
    c.servidor.responder("GET", primera, json(200, c.manifiesto("48.0.0", paquete, c.claves)));
    c.servir_paquete(paquete);

    // check turns the manifest into an offer: notes become notas, pub_date becomes fecha, the
    // installed version is added as versionActual, and the whole manifest is kept under
    // manifiesto. The id is what download and install take.
    auto hallada = c.invocar("plugin:updater|check");
    ASSERT_TRUE(hallada) << hallada.error();
    EXPECT_EQ((*hallada)["version"], "48.0.0");
    EXPECT_EQ((*hallada)["versionActual"], "47.0.0");
    EXPECT_EQ((*hallada)["fecha"], "2026-12-01T10:00:00Z");
    EXPECT_EQ((*hallada)["notas"], "Mejoras");
    EXPECT_EQ((*hallada)["manifiesto"]["version_minima"], "47.1.0");
    const Json id = {{"id", (*hallada)["id"]}};

    auto descarga = c.invocar("plugin:updater|download", id);
    // A successful download answers null.
    EXPECT_EQ(descarga, Resultado(Json(nullptr))) << (descarga ? "" : descarga.error().dump());
    // Downloaded and checked, not yet installed.
    EXPECT_EQ(c.ejecutar_programa(), "version 47.0.0\n");
    // Install replaces the program, and it now reports 48.0.0.
    EXPECT_EQ(c.invocar("plugin:updater|install", id), Resultado(Json(nullptr)));
    EXPECT_EQ(c.ejecutar_programa(), "version 48.0.0\n");
    // Restart goes through the process plugin, and the in-memory app counts it.
    EXPECT_EQ(c.invocar("plugin:process|restart"), Resultado(Json(nullptr)));
    EXPECT_EQ(c.app.reinicios(), 1);
    // The first address answered, so the second is never asked for.
    EXPECT_EQ(c.rutas_pedidas(), (std::vector<std::string>{primera, ruta_del_paquete}));
    // The manifest request asks for JSON.
    auto aceptar = c.servidor.peticiones().front().cabecera("Accept");
    EXPECT_EQ(aceptar, "application/json");
}

// Nothing is registered for primera, and the expected note contains 404, so the double answers
// unregistered paths with 404.
TEST(Actualizador, Un404PasaALaSegundaDireccionConSuLinea) {
    ConActualizador c;
    const std::string paquete = paquete_de("48.0.0");
    // The general manifest names the package at its top level.
    Json m = {{"version", "v48.0.0"},
              {"url", c.servidor.origen() + ruta_del_paquete},
              {"signature", c.claves.firmar(paquete, true)}};
    // This manifest has url and signature at its top level rather than under platforms.
    c.servidor.responder("GET", segunda, json(200, m));
    c.servir_paquete(paquete);

    auto hallada = c.invocar("plugin:updater|check");
    ASSERT_TRUE(hallada) << hallada.error();
    // The leading v is kept in the offered version.
    EXPECT_EQ((*hallada)["version"], "v48.0.0");
    // With no pub_date, fecha comes back null.
    EXPECT_EQ((*hallada)["fecha"], nullptr);
    EXPECT_EQ(c.rutas_pedidas(), (std::vector<std::string>{primera, segunda}));
    // Exactly one note, for the failed first address, giving the status text and the code.
    ASSERT_EQ(c.anotado.size(), 1u);
    EXPECT_NE(c.anotado[0].find(std::string(texto_estado_no_valido)), std::string::npos);
    EXPECT_NE(c.anotado[0].find("404"), std::string::npos);
    // descargar is called directly with the numeric id, skipping the bridge.
    EXPECT_TRUE(c.actualizador->descargar((*hallada)["id"].get<std::uint64_t>()));
}

// A 204, the same version, an older one, or a prerelease of the same version all mean no update.
// The test expects no fallback to the second address and no note.
TEST(Actualizador, NoHayActualizacionCon204ConLaMismaVersionOUnaAnterior) {
    struct Caso {
        const char* que;
        RespuestaDePrueba respuesta;
        std::size_t pedidas;
    };
    const Json sin_paquete = Json::object();
    // 47.0.0-rc.1 counts as older than the installed 47.0.0, so it is no update either. An empty
    // platforms object does not matter when the version is not newer.
    const Caso casos[] = {
        {"204", respuesta(204), 1},
        {"la misma", json(200, {{"version", "47.0.0"}, {"platforms", sin_paquete}}), 1},
        {"anterior", json(200, {{"version", "46.9.9"}}), 1},
        {"previa de la misma", json(200, {{"version", "47.0.0-rc.1"}}), 1},
    };
    for (const auto& caso : casos) {
        ConActualizador c;
        c.servidor.responder("GET", primera, caso.respuesta);
        EXPECT_EQ(c.invocar("plugin:updater|check"), Resultado(Json(nullptr))) << caso.que;
        EXPECT_EQ(c.servidor.peticiones().size(), caso.pedidas) << caso.que;
        EXPECT_TRUE(c.anotado.empty()) << caso.que;
    }
}

TEST(Actualizador, SinManifiestoValidoEnNingunaDireccionLaComprobacionFalla) {
    ConActualizador c;
    // A 500 and a body that is not JSON each make one note, and with both addresses spent the
    // check fails with texto_sin_manifiesto.
    c.servidor.responder("GET", primera, respuesta(500));
    c.servidor.responder("GET", segunda, respuesta(200, "no es json"));
    EXPECT_EQ(c.invocar("plugin:updater|check"), rechazo(texto_sin_manifiesto));
    EXPECT_EQ(c.anotado.size(), 2u);

    ConActualizador sin_version;
    // A manifest with no version, and one whose version "48" does not parse, are both treated as
    // no manifest.
    sin_version.servidor.responder("GET", primera, json(200, {{"notes", "x"}}));
    sin_version.servidor.responder("GET", segunda, json(200, {{"version", "48"}}));
    EXPECT_EQ(sin_version.invocar("plugin:updater|check"), rechazo(texto_sin_manifiesto));
}

TEST(Actualizador, LasMarcasDeLasDireccionesSeSustituyenTambienCodificadas) {
    // Marks are replaced both raw and percent-encoded: current_version becomes 47.0.0, target
    // linux, arch x86_64 and bundle_type tar. Nothing is served there, so the check fails, but the
    // requested path shows the substitution.
    ConActualizador c(std::nullopt, {"/u/{{current_version}}/%7B%7Btarget%7D%7D/"
                                     "{{arch}}/%7B%7Bbundle_type%7D%7D.json"});
    EXPECT_EQ(c.invocar("plugin:updater|check"), rechazo(texto_sin_manifiesto));
    EXPECT_EQ(c.rutas_pedidas(), std::vector<std::string>{"/u/47.0.0/linux/x86_64/tar.json"});
}

TEST(Actualizador, UnPaqueteAlteradoOtraClaveONingunaClaveSeRechazanSinTocarElPrograma) {
    const std::string paquete = paquete_de("48.0.0");
    prueba::ClavesDeFirma ajenas;
    struct Caso {
        const char* que;
        // An empty string here is the "no public key" case.
        std::optional<std::string> clave; // the updater's key; none: the test's own
        bool firmar_con_ajenas;
        bool alterar;
        const char* palabra; // in the refusal
    };
    // In every case check still offers the update; only download refuses it, with a message
    // containing palabra.
    const Caso casos[] = {
        {"alterado", std::nullopt, false, true, "signature"},
        {"otra clave", std::nullopt, true, false, "another key"},
        {"ninguna clave", std::string(), false, false, "no public key"},
    };
    for (const auto& caso : casos) {
        ConActualizador c(caso.clave);
        c.servidor.responder(
            "GET", primera,
            json(200, c.manifiesto("48.0.0", paquete, caso.firmar_con_ajenas ? ajenas : c.claves)));
        std::string servido = paquete;
        // Flips one bit after signing, so the bytes no longer match the signature. Indexing at 600
        // requires the package to be longer than 600 bytes.
        if (caso.alterar) servido[600] ^= 1;
        c.servir_paquete(servido);

        auto hallada = c.invocar("plugin:updater|check");
        ASSERT_TRUE(hallada) << caso.que;
        const Json id = {{"id", (*hallada)["id"]}};
        auto descarga = c.invocar("plugin:updater|download", id);
        ASSERT_FALSE(descarga) << caso.que;
        EXPECT_NE(descarga.error().get<std::string>().find(caso.palabra), std::string::npos)
            << descarga.error();
        // A refused download leaves nothing to install, and the program stays at 47.0.0.
        EXPECT_EQ(c.invocar("plugin:updater|install", id),
                  rechazo("the update has not been downloaded"))
            << caso.que;
        EXPECT_EQ(c.ejecutar_programa(), "version 47.0.0\n") << caso.que;
    }
}

TEST(Actualizador, UnNumeroDesconocidoSeRechaza) {
    ConActualizador c;
    // Id 9 was never handed out by a check, so both commands refuse it by number.
    EXPECT_EQ(c.invocar("plugin:updater|download", {{"id", 9}}), rechazo("no update numbered 9"));
    EXPECT_EQ(c.invocar("plugin:updater|install", {{"id", 9}}), rechazo("no update numbered 9"));
    // A string id is refused even when its digits match.
    EXPECT_FALSE(c.invocar("plugin:updater|install", {{"id", "9"}}));
}

// The signed package carries its own version, and download refuses it when that version differs
// from the offered one, even though the signature is valid.
TEST(Actualizador, UnPaqueteFirmadoQueNoLlevaLaVersionOfrecidaSeRechazaSinTocarElPrograma) {
    struct Caso {
        const char* que;
        std::string paquete; // signed with the updater's key
        const char* ofrecida;
        const char* palabras; // in the refusal; none: accepted
    };
    // palabras null marks the one case expected to be accepted: a package made for "v48.0.0"
    // offered as 48.0.0, so the leading v does not count as a mismatch.
    const Caso casos[] = {
        {"uno viejo bajo una versión nueva", paquete_de("46.0.0"), "99.0.0",
         "the signature covers version 46.0.0, not the offered 99.0.0"},
        {"uno que no dice su versión",
         prueba::empaquetar(
             {{"quenlora", programa_que_dice("46.0.0"), 0755}, {"quenlora-actualizable", ""}}),
         "48.0.0", "the signature covers no version"},
        {"uno cuya versión no se lee", prueba::paquete_publicado("48", programa_que_dice("48")),
         "48.0.0", "does not hold one"},
        {"uno con «v» y un salto de línea", paquete_de("v48.0.0"), "48.0.0", nullptr},
    };
    for (const auto& caso : casos) {
        ConActualizador c;
        c.servidor.responder("GET", primera,
                             json(200, c.manifiesto(caso.ofrecida, caso.paquete, c.claves)));
        c.servir_paquete(caso.paquete);
        // A snapshot taken before the check, so the test can show a refused download leaves no
        // files behind in either folder.
        const auto antes = c.contenido();

        auto hallada = c.invocar("plugin:updater|check");
        ASSERT_TRUE(hallada) << caso.que;
        const Json id = {{"id", (*hallada)["id"]}};
        auto descarga = c.invocar("plugin:updater|download", id);
        if (caso.palabras == nullptr) {
            EXPECT_TRUE(descarga) << caso.que;
            continue;
        }
        ASSERT_FALSE(descarga) << caso.que;
        EXPECT_NE(descarga.error().get<std::string>().find(caso.palabras), std::string::npos)
            << descarga.error();
        EXPECT_EQ(c.invocar("plugin:updater|install", id),
                  rechazo("the update has not been downloaded"))
            << caso.que;
        EXPECT_EQ(c.ejecutar_programa(), "version 47.0.0\n") << caso.que;
        EXPECT_EQ(c.contenido(), antes) << caso.que;
    }
}

// A redirect to plain HTTP is not followed, for the manifest or for the package, and the plain
// server must end up with no requests at all.
TEST(Actualizador, UnaRedireccionAHttpNoSeSigueYElServidorPlanoNoRecibeNada) {
    const std::string paquete = paquete_de("48.0.0");
    prueba::ServidorDePrueba plano{prueba::sin_tls};
    auto hacia_plano = [&](const std::string& ruta) {
        auto r = respuesta(302);
        r.cabeceras = {{"Location", plano.origen() + ruta}};
        return r;
    };
    plano.responder("GET", segunda, json(200, {{"version", "48.0.0"}}));
    plano.responder("GET", ruta_del_paquete, respuesta(200, paquete));

    // Both addresses of the manifest lead to the plain server.
    ConActualizador manifiesto;
    // Each address redirects to the plain server, so each makes a note and the check finds no
    // manifest.
    manifiesto.servidor.responder("GET", primera, hacia_plano(segunda));
    manifiesto.servidor.responder("GET", segunda, hacia_plano(segunda));
    EXPECT_EQ(manifiesto.invocar("plugin:updater|check"), rechazo(texto_sin_manifiesto));
    EXPECT_EQ(manifiesto.anotado.size(), 2u);

    // The package's address does.
    ConActualizador descarga;
    descarga.servidor.responder("GET", primera,
                                json(200, descarga.manifiesto("48.0.0", paquete, descarga.claves)));
    // Here the manifest is served over TLS and only the package address redirects. The download
    // fails with a client send error, and nothing is installed.
    descarga.servidor.responder("GET", ruta_del_paquete, hacia_plano(ruta_del_paquete));
    auto hallada = descarga.invocar("plugin:updater|check");
    ASSERT_TRUE(hallada) << hallada.error();
    const Json id = {{"id", (*hallada)["id"]}};
    auto bajada = descarga.invocar("plugin:updater|download", id);
    ASSERT_FALSE(bajada);
    EXPECT_NE(bajada.error().get<std::string>().find("error sending request"), std::string::npos)
        << bajada.error();
    EXPECT_EQ(descarga.invocar("plugin:updater|install", id),
              rechazo("the update has not been downloaded"));
    EXPECT_EQ(descarga.ejecutar_programa(), "version 47.0.0\n");

    // Checked last, after both fixtures have tried, to show that no request reached the plain
    // server.
    EXPECT_TRUE(plano.peticiones().empty());
}

// Each manifest offers a newer version with no usable package: none at all, only another platform,
// platforms as an array, an entry that is not an object, no signature, a non-string url, a null
// signature, or an http or ftp url. The updater must note it and go on to the second address.
TEST(Actualizador, UnaVersionNuevaSinPaqueteUtilizablePasaALaSiguienteDireccion) {
    ConActualizador base;
    const std::string firma = base.claves.firmar(paquete_de("48.0.0"));
    const std::string url = base.servidor.origen() + ruta_del_paquete;
    const Json entrada = {{"url", url}, {"signature", firma}};
    const Json casos[] = {
        {{"version", "48.0.0"}},
        {{"version", "48.0.0"}, {"platforms", {{"windows-x86_64", entrada}}}},
        {{"version", "48.0.0"}, {"platforms", Json::array({entrada})}},
        {{"version", "48.0.0"}, {"platforms", {{"linux-x86_64", "x"}}}},
        {{"version", "48.0.0"}, {"platforms", {{"linux-x86_64", {{"url", url}}}}}},
        {{"version", "48.0.0"},
         {"platforms", {{"linux-x86_64", {{"url", 7}, {"signature", firma}}}}}},
        {{"version", "48.0.0"}, {"url", url}, {"signature", nullptr}},
        {{"version", "48.0.0"},
         {"url", "http://127.0.0.1:9" + ruta_del_paquete},
         {"signature", firma}},
        {{"version", "48.0.0"},
         {"platforms",
          {{"linux-x86_64",
            {{"url", "ftp://127.0.0.1" + ruta_del_paquete}, {"signature", firma}}}}}},
    };
    struct Siguiente {
        RespuestaDePrueba respuesta;
        Resultado esperado;
    };
    // Whatever the second address says decides the result: 204 gives null, while 503 or another
    // unusable offer fails with texto_sin_manifiesto.
    const Siguiente siguientes[] = {
        {respuesta(204), Json(nullptr)},
        {respuesta(503), rechazo(texto_sin_manifiesto)},
        {json(200, casos[0]), rechazo(texto_sin_manifiesto)},
    };
    for (const auto& caso : casos) {
        for (const auto& siguiente : siguientes) {
            ConActualizador c;
            c.servidor.responder("GET", primera, json(200, caso));
            c.servidor.responder("GET", segunda, siguiente.respuesta);
            EXPECT_EQ(c.invocar("plugin:updater|check"), siguiente.esperado) << caso.dump();
            EXPECT_EQ(c.rutas_pedidas(), (std::vector<std::string>{primera, segunda}))
                << caso.dump();
            EXPECT_FALSE(c.anotado.empty()) << caso.dump();
        }
    }
}

// The log says why in its own language, and that a program run where it was built is not
// installed at all.
TEST(Actualizador, UnaCarpetaQueNoSeActualizaNoRecibeOfertaNiDescargaYElRegistroDicePorQue) {
    // The expected log lines are in Spanish and name the folder involved.
    const std::string no_busca = "este programa no busca versiones nuevas: ";
    const auto sin_marca = [&](const ConActualizador& c) {
        return no_busca + "su carpeta, " + c.carpeta.string() +
               ", no tiene el archivo quenlora-actualizable de las instalaciones que se "
               "actualizan solas (lo actualiza quien lo instaló)";
    };
    const struct {
        const char* que;
        std::function<void(const ConActualizador&)> preparar;
        std::function<std::string(const ConActualizador&)> linea;
    } casos[] = {
        {"sin marca", [](const ConActualizador&) {}, sin_marca},
        {"en la carpeta donde se compiló",
         [](const ConActualizador& c) {
             // A ruta-de-quenlora file beside the folder, naming this program, marks a build
             // folder, and the log reports the parent folder as where it was built.
             EXPECT_TRUE(archivo::escribir_atomico(c.tmp.ruta() / "ruta-de-quenlora",
                                                   (c.carpeta / "quenlora").string() + "\n"));
         },
         [&](const ConActualizador& c) {
             return no_busca + "no está instalado, se ejecuta desde la carpeta donde se " +
                    "compiló, " + c.tmp.ruta().string();
         }},
        {"junto a lo que otra compilación hizo",
         [](const ConActualizador& c) {
             // When that file names a different program path, it is ignored and the reason is just
             // the missing marker.
             EXPECT_TRUE(archivo::escribir_atomico(c.tmp.ruta() / "ruta-de-quenlora",
                                                   (c.tmp.ruta() / "quenlora").string() + "\n"));
         },
         sin_marca},
        {"la marca es una carpeta",
         [](const ConActualizador& c) {
             fs::create_directory(c.carpeta / "quenlora-actualizable");
         },
         [&](const ConActualizador& c) {
             return no_busca + "el quenlora-actualizable de su carpeta, " + c.carpeta.string() +
                    ", no es un archivo";
         }},
        {"la marca no se puede examinar",
         [](const ConActualizador& c) {
             // A symlink pointing at itself makes examining the marker fail with ELOOP.
             fs::create_symlink("quenlora-actualizable", c.carpeta / "quenlora-actualizable");
         },
         [&](const ConActualizador& c) {
             return no_busca + "no se puede leer el archivo quenlora-actualizable de su carpeta, " +
                    c.carpeta.string() + " (error del sistema ELOOP)";
         }},
    };
    for (const auto& [que, preparar, linea] : casos) {
        ConActualizador c;
        const std::string paquete = paquete_de("48.0.0");
        c.servidor.responder("GET", primera, json(200, c.manifiesto("48.0.0", paquete, c.claves)));
        c.servir_paquete(paquete);
        // The fixture's marker is removed first, so each case starts with only what preparar adds.
        fs::remove(c.carpeta / "quenlora-actualizable");
        preparar(c);

        // Two checks give one log line, so the reason is logged once, not on every check; no
        // request is made, and the program is untouched.
        EXPECT_EQ(c.invocar("plugin:updater|check"), Resultado(Json(nullptr))) << que;
        EXPECT_EQ(c.invocar("plugin:updater|check"), Resultado(Json(nullptr))) << que;
        EXPECT_TRUE(c.servidor.peticiones().empty()) << que;
        EXPECT_EQ(c.registrado, std::vector<std::string>{linea(c)}) << que;
        EXPECT_EQ(c.ejecutar_programa(), "version 47.0.0\n") << que;
    }
}

TEST(Actualizador, UnaCarpetaEnOtraQueNoSePuedeEscribirLoDiceEnElRegistro) {
    ConActualizador c;
    // The person running the program may not write beside its folder.
    const int codigo = prueba::sin_poder_escribir_en(c.tmp.ruta(), [&] {
        // buscar is called directly, not through the bridge.
        auto encontrada = c.actualizador->buscar();
        if (!encontrada || !encontrada->is_null()) return 3;
        // An update replaces the whole folder, so the parent folder must be writable; otherwise
        // the log gives EACCES and nothing is fetched.
        const std::vector<std::string> esperado = {
            "este programa no busca versiones nuevas: una actualización sustituye su carpeta "
            "entera, y no se puede escribir en la que la contiene, " +
            c.tmp.ruta().string() + " (error del sistema EACCES)"};
        return c.registrado == esperado ? 0 : 4;
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(c.servidor.peticiones().empty());
}

TEST(Actualizador, UnaComprobacionNuevaOUnaInstalacionFallidaSueltanElPaqueteDescargado) {
    ConActualizador c;
    const std::string paquete = paquete_de("48.0.0");
    c.servidor.responder("GET", primera, json(200, c.manifiesto("48.0.0", paquete, c.claves)));
    c.servir_paquete(paquete);
    auto buscar_y_descargar = [&] {
        auto hallada = c.invocar("plugin:updater|check");
        EXPECT_TRUE(hallada);
        const Json id = {{"id", (*hallada)["id"]}};
        EXPECT_EQ(c.invocar("plugin:updater|download", id), Resultado(Json(nullptr)));
        return id;
    };
    // Each check issues a new id, and a new check drops the package downloaded under the previous
    // id.
    const Json primera_id = buscar_y_descargar();
    const Json segunda_id = buscar_y_descargar();
    // The first package is no longer held: it can be neither installed nor downloaded again.
    const std::string sin_la_primera =
        "no update numbered " + std::to_string(primera_id["id"].get<std::uint64_t>());
    EXPECT_EQ(c.invocar("plugin:updater|install", primera_id), rechazo(sin_la_primera));
    EXPECT_EQ(c.invocar("plugin:updater|download", primera_id), rechazo(sin_la_primera));

    // A failed install releases the second: it must be downloaded again before installing.
    fs::remove(c.carpeta / "quenlora-actualizable");
    EXPECT_FALSE(c.invocar("plugin:updater|install", segunda_id));
    EXPECT_TRUE(archivo::escribir_atomico(c.carpeta / "quenlora-actualizable", ""));
    EXPECT_EQ(c.invocar("plugin:updater|install", segunda_id),
              rechazo("the update has not been downloaded"));
    // Only after downloading again does install succeed and the program report 48.0.0.
    EXPECT_EQ(c.invocar("plugin:updater|download", segunda_id), Resultado(Json(nullptr)));
    EXPECT_EQ(c.invocar("plugin:updater|install", segunda_id), Resultado(Json(nullptr)));
    EXPECT_EQ(c.ejecutar_programa(), "version 48.0.0\n");
}

} // namespace
} // namespace quenlora
