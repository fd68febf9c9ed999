#include "espacio/descargas.hpp"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.hpp"
#include "apoyo_espacio.hpp"
#include "base/utf8.hpp"

namespace quenlora {
namespace {

using prueba::error_interno;
using prueba::invocar;

const std::string origen = "https://crm.ejemplo.net";

struct ConDescargas : prueba::ConEspacio {
    prueba::CarpetaTemporal carpeta;
    ConDescargas() {
        app.sistema_en_memoria().fijar_descargas(carpeta.ruta());
        app.estado<Productos>()->vistas.con(
            [](EstadoDeVistas& v) { v.hosts = {"crm.ejemplo.net"}; });
    }
    // Plays a download that the page asks for, as the web view reports it.
    std::pair<bool, std::optional<std::filesystem::path>> pedir(const std::string& direccion,
                                                                std::string propuesto) {
        EventoDescarga e{EventoDescarga::Fase::pedida, direccion, std::filesystem::path(propuesto),
                         false};
        bool sigue = gestionar_descarga(app, e);
        return {sigue, e.destino};
    }
    void terminar(const std::string& direccion, std::optional<std::filesystem::path> ruta,
                  bool exito) {
        EventoDescarga e{EventoDescarga::Fase::terminada, direccion, std::move(ruta), exito};
        EXPECT_TRUE(gestionar_descarga(app, e));
    }
    // A whole download of `nombre`: asked, written where the policy said, finished.
    std::filesystem::path descargar(const std::string& nombre) {
        const std::string direccion = origen + "/archivos/" + nombre;
        auto [sigue, destino] = pedir(direccion, nombre);
        EXPECT_TRUE(sigue);
        std::ofstream(*destino) << "contenido";
        terminar(direccion, std::nullopt, true);
        return *destino;
    }
    std::vector<Json> avisos() const {
        std::vector<Json> v;
        for (const auto& e : app.emisiones())
            if (e.evento == "descarga-terminada") {
                EXPECT_EQ(e.destino, std::optional<std::string>("main"));
                v.push_back(e.carga);
            }
        return v;
    }
};

Json aviso(const std::string& nombre, bool ok, bool bloqueada) {
    return serializar_aviso_descarga({nombre, ok, bloqueada});
}

TEST(Descargas, ElNombreSeLimpiaDeRutaCaracteresProhibidosYNombresDeDispositivo) {
    const std::string estrofa200(200, 'a');
    const struct {
        std::optional<std::string> propuesto;
        std::string nombre;
    } casos[] = {
        {"  Factura.PDF. ", "Factura.PDF"},
        {"a<b>c|d?.txt", "abcd.txt"},
        {"...", "descarga"},
        {"<>|?*:\"", "descarga"},
        {std::nullopt, "descarga"},
        {"", "descarga"},
        {".bashrc", "bashrc"},
        {"CON.txt", "_CON.txt"},
        {"lpt1", "_lpt1"},
        {"com0.txt", "com0.txt"},
        {"con.tar.gz", "con.tar.gz"},
        {"carpeta\\otra\\informe.pdf", "informe.pdf"},
        {"tab\there\x7f\xc2\x85.txt", "tabhere.txt"},
        {"año  .txt", "año.txt"},
        {estrofa200 + ".pdf", std::string(116, 'a') + ".pdf"},
        {"x." + std::string(26, 'e'), "x." + std::string(15, 'e')},
        {"\xff\xfe.pdf", "descarga"},
        // Invisible and bidi characters go, so what is shown is what the desktop types.
        {"factura.exe\u200b", "factura.exe"},
        {"fac\u00adtura\u200c\u200d\u2060.pdf\ufeff", "factura.pdf"},
        {"a\u180e\u3164.exe", "a.exe"},
        {"factura\u202efdp.exe", "facturafdp.exe"},
        {"\u2066x\u2069\u061c\U000E0041.pdf", "x.pdf"},
    };
    for (const auto& caso : casos) {
        std::optional<std::filesystem::path> ruta;
        if (caso.propuesto) ruta = std::filesystem::path("/tmp/propuesta") / *caso.propuesto;
        if (caso.propuesto && caso.propuesto->empty()) ruta = std::filesystem::path("/tmp/");
        EXPECT_EQ(nombre_seguro_de_descarga(ruta), caso.nombre) << caso.propuesto.value_or("-");
    }
}

std::string repetir(const std::string& texto, int veces) {
    std::string r;
    for (int i = 0; i < veces; ++i)
        r += texto;
    return r;
}

// A Linux file name holds at most 255 bytes; a collision adds " (n)" with n up to a process id,
// and WebKit writes the file as the name followed by ".wkdownload" until it is complete.
TEST(Descargas, ElNombreCabeEnLosBytesDeUnNombreDeArchivoConSuNumeroYElSufijoDeWebKit) {
    const std::string griego = "λ";         // two bytes
    const std::string cjk = "文";           // three bytes
    const std::string emoji = "\U0001F4C4"; // four bytes
    const struct {
        std::string propuesto;
        std::string nombre;
    } casos[] = {
        // 113 + 4 characters: 226 + 4 bytes fit whole; 116 of them are cut to 113.
        {repetir(griego, 113) + ".pdf", repetir(griego, 113) + ".pdf"},
        {repetir(griego, 116) + ".pdf", repetir(griego, 113) + ".pdf"},
        // 116 characters of three bytes: cut to 75 (225 bytes) + ".pdf".
        {repetir(cjk, 116) + ".pdf", repetir(cjk, 75) + ".pdf"},
        // Four-byte characters: never half of one.
        {repetir(emoji, 100) + ".txt", repetir(emoji, 56) + ".txt"},
    };
    for (const auto& caso : casos) {
        const std::string nombre =
            nombre_seguro_de_descarga(std::filesystem::path("/tmp") / caso.propuesto);
        EXPECT_EQ(nombre, caso.nombre) << caso.propuesto.size();
        EXPECT_TRUE(utf8::es_valido(nombre));
        EXPECT_LE(nombre.size() + std::string(" (2147483647).wkdownload").size(), 255u);
    }
}

TEST(Descargas, SoloSeAdmitenDireccionesHttpsDeHostsPermitidosYExtensionesInofensivas) {
    const std::set<std::string> hosts{"crm.ejemplo.net"};
    const struct {
        std::string direccion;
        bool admitida;
    } origenes[] = {
        {"https://crm.ejemplo.net/a.pdf", true},
        {"https://CRM.ejemplo.net/a.pdf", true},
        {"http://crm.ejemplo.net/a.pdf", false},
        {"https://otro.ejemplo.net/a.pdf", false},
        {"https://quenlora.example/a.pdf", true},
        {"https://app.quenlora.example/a.pdf", true},
        {"https://malquenlora.example/a.pdf", false},
        {"blob:https://crm.ejemplo.net/1b2c", true},
        {"blob:http://crm.ejemplo.net/1b2c", false},
        {"blob:https://otro.ejemplo.net/1b2c", false},
        {"blob:nada", false},
        {"data:text/plain,hola", false},
        {"file:///etc/passwd", false},
        {"no es una dirección", false},
    };
    for (const auto& caso : origenes)
        EXPECT_EQ(origen_de_descarga_admitido(caso.direccion, hosts), caso.admitida)
            << caso.direccion;

    for (std::string nombre :
         {"setup.EXE",     "archivo.tar.exe", "x.ps1",  "x.pKg", "x.p\u212Ag", "a.desktop",
          "a.AppImage",    "a.run",           "a.bin",  "a.deb", "a.rpm",      "a.flatpakref",
          "a.flatpakrepo", "a.flatpak",       "a.snap", "a.sh",  "a.bash",     "a.zsh",
          "a.csh",         "a.ksh",           "a.fish", "a.py",  "a.pl",       "a.rb"})
        EXPECT_TRUE(extension_bloqueada(nombre)) << nombre;
    for (std::string nombre : {"Factura.PDF", "exe", "bashrc", "x.exe1", "x.tar.gz"})
        EXPECT_FALSE(extension_bloqueada(nombre)) << nombre;
}

// An extension is what a person reads: a mark, a compatibility form, another case or a space
// inside it do not hide one of the list.
TEST(Descargas, LaExtensionSeComparaEnLaFormaQueSeLee) {
    const struct {
        std::string nombre;
        bool bloqueada;
    } casos[] = {
        {"x.exë", true},    // e with a combining diaeresis
        {"x.exë", true},    // the same, precomposed
        {"x.ｅｘｅ", true}, // fullwidth letters
        {"x.ſh", true},     // the long s
        {"x.ﬂatpak", true}, // the "fl" ligature
        {"x.𝐞𝐱𝐞", true},    // mathematical bold letters
        {"x.e xe", true},   // a space inside
        {"x.ex e", true},   // a no-break space inside
        {"x.ÉXE", true},    // a capital with an accent
        {"x．exe", true},   // a fullwidth full stop
        {"x.ⓔⓧⓔ", true},    // circled letters
        {"x.śh", true},     {"informe.pdf", false}, {"foto.j́peg", false}, {"x.ex", false},
        {"x.exe1", false},  {"x.ехе", false}, // Cyrillic letters that look Latin stay Cyrillic
        {"archivo", false}, {"exe", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(extension_bloqueada(caso.nombre), caso.bloqueada) << caso.nombre;
}

TEST(Descargas, LosTiposDeContenidoDeProgramasNoSeAbren) {
    const struct {
        std::string tipo;
        bool programa;
    } casos[] = {
        {"application/x-ms-dos-executable", true},
        {"application/x-msdownload", true},
        {"application/vnd.microsoft.portable-executable", true},
        {"application/x-executable", true},
        {"application/x-pie-executable", true},
        {"application/x-sharedlib", true},
        {"application/x-shellscript", true},
        {"application/x-csh", true},
        {"text/x-python3", true},
        {"application/x-perl", true},
        {"application/x-desktop", true},
        {"application/x-msi", true},
        {"text/x-ms-regedit", true},
        {"application/vnd.debian.binary-package", true},
        {"application/x-rpm", true},
        {"application/vnd.flatpak.ref", true},
        {"application/vnd.appimage", true},
        {"application/x-java-archive", true},
        {"application/pdf", false},
        {"application/json", false},
        {"text/plain", false},
        {"text/csv", false},
        {"image/png", false},
        {"application/zip", false},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", false},
        {"application/octet-stream", false},
        {"", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(tipo_de_programa(caso.tipo), caso.programa) << caso.tipo;
}

// A file whose content is a program, whatever its name, is not kept as a document: it is
// removed and reported as a blocked download; one that turned into a program after it was
// kept is not handed to the opener.
TEST(Descargas, UnProgramaConNombreDeDocumentoNoSeGuardaNiSeAbre) {
    ConDescargas c;
    const std::string direccion = origen + "/archivos/factura";
    auto [sigue, destino] = c.pedir(direccion, "factura");
    ASSERT_TRUE(sigue);
    std::ofstream(*destino) << "MZ";
    c.app.abridor_en_memoria().fijar_tipo(*destino, "application/x-ms-dos-executable");
    c.terminar(direccion, std::nullopt, true);
    EXPECT_EQ(c.avisos(), std::vector<Json>{aviso("factura", false, true)});
    EXPECT_FALSE(std::filesystem::exists(*destino));
    EXPECT_EQ(documentos_recientes(*c.app.estado<Descargas>()), Json::array());
    EXPECT_FALSE(c.app.estado<Descargas>()->ultima.copia());

    const auto pedido = c.descargar("pedido.txt");
    c.app.abridor_en_memoria().fijar_tipo(pedido, "application/x-shellscript");
    const auto abierto = abrir_documento(c.app, *c.app.estado<Descargas>(), 0);
    ASSERT_FALSE(abierto);
    EXPECT_EQ(abierto.error().texto, "el documento es un programa y no se abre");
    EXPECT_EQ(c.avisos().back(), aviso("pedido.txt", false, true));
    EXPECT_TRUE(c.app.abridor_en_memoria().bitacora().operaciones().empty());
}

TEST(Descargas, UnaDescargaRechazadaSeAvisaUnaVezYNoSeGuarda) {
    ConDescargas c;
    const struct {
        std::string direccion, propuesto, nombre;
    } casos[] = {
        {origen + "/setup.EXE", "setup.EXE", "setup.EXE"},
        {origen + "/s", "setup.exe.", "setup.exe"},
        {origen + "/t", "archivo.tar.exe ", "archivo.tar.exe"},
        {"http://crm.ejemplo.net/a.pdf", "a.pdf", "a.pdf"},
        {"data:application/pdf,x", "a.pdf", "a.pdf"},
    };
    for (const auto& caso : casos) {
        auto [sigue, destino] = c.pedir(caso.direccion, caso.propuesto);
        EXPECT_FALSE(sigue) << caso.direccion;
    }
    std::vector<Json> esperados;
    for (const auto& caso : casos)
        esperados.push_back(aviso(caso.nombre, false, true));
    EXPECT_EQ(c.avisos(), esperados);

    // Without a Downloads folder nothing may be downloaded.
    c.app.sistema_en_memoria().fijar_descargas(std::nullopt);
    EXPECT_FALSE(c.pedir(origen + "/a.pdf", "a.pdf").first);
    EXPECT_EQ(c.avisos().back(), aviso("a.pdf", false, true));
    EXPECT_TRUE(c.app.estado<Descargas>()->pendientes.copia().empty());
    EXPECT_EQ(std::filesystem::directory_iterator(c.carpeta.ruta()),
              std::filesystem::directory_iterator());
}

TEST(Descargas, UnNombreOcupadoLlevaElPrimerNumeroLibreYNadaSeSobrescribe) {
    ConDescargas c;
    const auto& dir = c.carpeta.ruta();
    std::ofstream(dir / "informe.pdf") << "mío";
    EXPECT_EQ(c.descargar("informe.pdf"), dir / "informe (1).pdf");
    EXPECT_EQ(c.descargar("informe.pdf"), dir / "informe (2).pdf");
    std::ofstream(dir / "descarga") << "mío";
    EXPECT_EQ(c.descargar("<>"), dir / "descarga (1)");
    // A dangling link is taken too: a download never writes through it.
    std::filesystem::create_symlink(dir / "no-existe", dir / "enlace.txt");
    EXPECT_EQ(c.descargar("enlace.txt"), dir / "enlace (1).txt");
    std::ifstream mio(dir / "informe.pdf");
    std::string contenido;
    mio >> contenido;
    EXPECT_EQ(contenido, "mío");

    // With every numbered name taken, the process's number is used, and then nothing.
    std::ofstream(dir / "x.txt") << "";
    for (int n = 1; n <= 999; ++n)
        std::ofstream(dir / ("x (" + std::to_string(n) + ").txt")) << "";
    EXPECT_EQ(ruta_libre_en_descargas(dir, "x.txt", 4242), dir / "x (4242).txt");
    std::ofstream(dir / "x (4242).txt") << "";
    EXPECT_EQ(ruta_libre_en_descargas(dir, "x.txt", 4242), std::nullopt);
}

TEST(Descargas, UnaCarpetaDeDescargasQueNoExisteSeCreaAlDescargar) {
    ConDescargas c;
    const auto carpeta = c.carpeta.ruta() / "Descargas nuevas";
    c.app.sistema_en_memoria().fijar_descargas(carpeta);
    EXPECT_EQ(c.descargar("informe.pdf"), carpeta / "informe.pdf");
    EXPECT_EQ(c.avisos().back(), aviso("informe.pdf", true, false));
    // A file where the folder should be: the download is refused, and nothing is written.
    c.app.sistema_en_memoria().fijar_descargas(c.carpeta.ruta() / "informe.pdf" / "x");
    std::ofstream(c.carpeta.ruta() / "informe.pdf") << "no es una carpeta";
    EXPECT_FALSE(c.pedir(origen + "/archivos/b.pdf", "b.pdf").first);
    EXPECT_EQ(c.avisos().back(), aviso("b.pdf", false, true));
}

TEST(Descargas, LasDoceUltimasDescargasSonLosDocumentosRecientes) {
    ConDescargas c;
    std::vector<std::filesystem::path> rutas;
    for (int i = 0; i < 13; ++i)
        rutas.push_back(c.descargar("doc" + std::to_string(i) + ".pdf"));
    Json lista = *invocar(c.app, "documentos_recientes");
    ASSERT_EQ(lista.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(lista[i]["id"], 12 - i);
        EXPECT_EQ(lista[i]["nombre"], "doc" + std::to_string(12 - i) + ".pdf");
    }
    EXPECT_EQ(json::compacto(lista[0]), R"({"id":12,"nombre":"doc12.pdf"})");
    EXPECT_EQ(c.avisos().back(), aviso("doc12.pdf", true, false));
    EXPECT_EQ(c.avisos().size(), 13u);

    // A download that ends at a path already listed replaces its entry.
    c.terminar(origen + "/otra", rutas[5], true);
    lista = *invocar(c.app, "documentos_recientes");
    EXPECT_EQ(lista.size(), 12u);
    EXPECT_EQ(lista[0], Json::parse(R"({"id":13,"nombre":"doc5.pdf"})"));

    // A deleted file is hidden and can be neither opened nor shown.
    std::filesystem::remove(rutas[12]);
    lista = *invocar(c.app, "documentos_recientes");
    EXPECT_EQ(lista.size(), 11u);
    EXPECT_EQ(lista[1]["id"], 11);
    for (const char* orden : {"mostrar_documento", "abrir_documento"}) {
        EXPECT_EQ(invocar(c.app, orden, {{"id", 12}}),
                  error_interno("el documento ya no está disponible"));
        EXPECT_EQ(invocar(c.app, orden, {{"id", 999}}),
                  error_interno("el documento ya no está disponible"));
    }
    EXPECT_TRUE(c.app.abridor_en_memoria().bitacora().operaciones().empty());

    EXPECT_EQ(invocar(c.app, "mostrar_documento", {{"id", 11}}), Resultado(Json(nullptr)));
    EXPECT_EQ(invocar(c.app, "abrir_documento", {{"id", 13}}), Resultado(Json(nullptr)));
    EXPECT_EQ(invocar(c.app, "mostrar_descarga"), Resultado(Json(nullptr)));
    EXPECT_EQ(c.app.abridor_en_memoria().bitacora().operaciones(),
              (std::vector<std::string>{"mostrar_en_carpeta " + rutas[11].string(),
                                        "abrir_archivo " + rutas[5].string(),
                                        "mostrar_en_carpeta " + rutas[5].string()}));

    c.app.abridor_en_memoria().fallos().fallar("abrir_archivo", "sin programa");
    EXPECT_EQ(invocar(c.app, "abrir_documento", {{"id", 13}}), error_interno("sin programa"));
    c.app.abridor_en_memoria().fallos().fallar("mostrar_en_carpeta", "sin gestor");
    EXPECT_EQ(invocar(c.app, "mostrar_descarga"), error_interno("sin gestor"));
}

TEST(Descargas, ElFinDeUnaDescargaSeAvisaConElNombreDeSuRuta) {
    ConDescargas c;
    auto [sigue, destino] = c.pedir(origen + "/f", "fallida.pdf");
    ASSERT_TRUE(sigue);
    c.terminar(origen + "/f", std::nullopt, false);
    // The path chosen at the request is used when the end carries none; with neither, the
    // name is empty and nothing is recorded.
    c.terminar(origen + "/desconocida", std::nullopt, true);
    EXPECT_EQ(c.avisos(),
              (std::vector<Json>{aviso("fallida.pdf", false, false), aviso("", true, false)}));
    EXPECT_EQ(invocar(c.app, "documentos_recientes"), Resultado(Json::array()));
    EXPECT_TRUE(c.app.estado<Descargas>()->pendientes.copia().empty());

    // Before any successful download there is nothing to show.
    EXPECT_EQ(invocar(c.app, "mostrar_descarga"), Resultado(Json(nullptr)));
    EXPECT_TRUE(c.app.abridor_en_memoria().bitacora().operaciones().empty());
    EXPECT_FALSE(invocar(c.app, "abrir_documento", {{"id", -1}}).has_value());
}

} // namespace
} // namespace quenlora
