// An update found, checked and installed by the running program, which then restarts into the
// new program: the whole shell on a real display, in a child process that the restart replaces.

#include <sstream>

#include "dobles/firma_de_prueba.hpp"
#include "dobles/servidor_de_prueba.hpp"
#include "nucleo/actualizador.hpp"
#include "programa_de_prueba.hpp"

namespace quenlora::prueba {
namespace {

namespace fs = std::filesystem;

// Builds a shell script that overwrites the note with its version and the arguments it got, then
// exits with `codigo`; for "48.0.0", code 48 and the argument "--sin-modo-tpv", the note reads
// "48.0.0 --sin-modo-tpv" and the process ends with 48.
std::string programa_que_anota(const fs::path& nota, std::string_view version, int codigo) {
    return "#!/bin/sh\necho \"" + std::string(version) + " $*\" > '" + nota.string() + "'\nexit " +
           std::to_string(codigo) + "\n";
}

TEST(ShellGtk, UnaActualizacionInstaladaReiniciaEnElProgramaNuevo) {
    Usuario usuario;
    CarpetaTemporal instalacion;
    // The program folder holds a 47.0.0 script that exits with 47, so the final code tells the old
    // program from the new one.
    const fs::path carpeta = instalacion.ruta() / "quenlora";
    const fs::path nota = instalacion.ruta() / "nota";
    fs::create_directory(carpeta);
    ASSERT_TRUE(
        archivo::escribir_atomico(carpeta / "quenlora", programa_que_anota(nota, "47.0.0", 47)));
    // Mode 0755 lets the script be run as a program when the restart starts it.
    fs::permissions(carpeta / "quenlora", fs::perms(0755));
    ASSERT_TRUE(archivo::escribir_atomico(carpeta / "quenlora-actualizable", ""));

    // The restart replaces the process, so the program runs in a copy of this one; the copy
    // ends with the exit code of whatever program the restart started.
    const int codigo = en_proceso_hijo([&] {
        AutoridadDePrueba autoridad;
        ServidorDePrueba servidor(autoridad);
        ClavesDeFirma claves;
        const std::string paquete =
            paquete_publicado("48.0.0", programa_que_anota(nota, "48.0.0", 48));
        RespuestaDePrueba manifiesto;
        // The signature is made over the package bytes with the keys whose public half goes into
        // the updater's settings, so the package passes the check.
        manifiesto.cuerpo = Json{{"version", "48.0.0"},
                                 {"url", servidor.origen() + "/paquete.tar"},
                                 {"signature", claves.firmar(paquete)}}
                                .dump();
        servidor.responder("GET", "/latest.json", manifiesto);
        RespuestaDePrueba descarga;
        descarga.cuerpo = paquete;
        servidor.responder("GET", "/paquete.tar", descarga);

        // The program path given to the shell is the script the install replaces and the restart
        // runs; "--sin-modo-tpv" reaches the restarted program, as the note shows.
        escritorio::ShellGtk shell({&recursos::tabla_de_paginas(),
                                    {"quenlora", "--sin-modo-tpv"},
                                    usuario.home().string(),
                                    usuario.entorno(),
                                    carpeta / "quenlora"});
        ServiciosDeArranque servicios = servicios_del_programa();
        int fallo = 0;
        servicios.vigilar_correo = [&](Aplicacion& app) {
            AjustesDelActualizador a;
            a.direcciones = {servidor.origen() + "/latest.json"};
            a.clave_publica = claves.publica();
            // 47.0.0 is below the manifest's 48.0.0, so the search finds an update.
            a.version_actual = "47.0.0";
            a.programa = app.sistema().ruta_del_programa();
            OpcionesClienteHttp op;
            op.raices_pem = autoridad.certificado_pem();
            auto cliente = ClienteHttp::crear(op);
            // The client is created once, and the factory hands out that same shared client on
            // every call.
            a.cliente = [cliente] { return cliente; };
            app.estados().gestionar(std::make_shared<Actualizador>(std::move(a)));
            auto actualizador = actualizador_de(app);
            // Search, download and install run in that order, each only after the one before it
            // succeeded; 2, 3 or 4 names the step that failed and becomes the child's code.
            auto hallada = actualizador->buscar();
            if (!hallada || !hallada->is_object())
                fallo = 2;
            else if (!actualizador->descargar((*hallada)["id"].get<std::uint64_t>()))
                fallo = 3;
            else if (!actualizador->instalar((*hallada)["id"].get<std::uint64_t>()))
                fallo = 4;
            if (fallo != 0) return app.salir(fallo);
            // On success the restart replaces the process, so the child ends with the new script's
            // 48; if start-up returns instead, the child returns 100 plus its code.
            app.reiniciar();
        };
        std::ostringstream errores;
        const int r = quenlora::arrancar(shell, servicios, errores);
        return fallo != 0 ? fallo : 100 + r;
    });

    EXPECT_EQ(codigo, 48);
    EXPECT_EQ(archivo::leer(nota), "48.0.0 --sin-modo-tpv\n");
}

} // namespace
} // namespace quenlora::prueba
