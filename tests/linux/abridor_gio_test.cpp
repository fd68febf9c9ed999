// What the desktop takes a downloaded file for, by GIO's guess from its name and content, and
// whether the download policy lets it be opened: a program stays a program whatever its name.

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.hpp"
#include "espacio/descargas.hpp"
#include "plataforma/linux/abridor_gio.hpp"

namespace quenlora::escritorio {
namespace {

TEST(AbridorGio, UnProgramaSeReconocePorSuContenidoSeLlameComoSeLlame) {
    prueba::CarpetaTemporal carpeta;
    const std::string pe("MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00", 16);
    const std::string elf("\x7f"
                          "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                          16);
    const struct {
        std::string nombre, contenido;
        bool programa;
    } casos[] = {
        {"factura", pe, true},
        {"factura.exe", pe, true},
        {"x.ex\u00eb", pe, true},
        {"pedido", "#!/bin/sh\necho hola\n", true},
        {"informe", "#!/usr/bin/env python3\nprint(1)\n", true},
        {"informe", "#!/usr/bin/perl\nprint 1;\n", true},
        {"binario", elf, true},
        {"lanzador.desktop", "[Desktop Entry]\nType=Application\nExec=sh\nName=x\n", true},
        {"paquete", std::string("!<arch>\ndebian-binary   ", 24), true},
        {"informe.pdf", "%PDF-1.4\n", false},
        {"documento", "%PDF-1.4\n", false},
        {"datos.json", "{\"a\":1}", false},
        {"nota", "hola", false},
        {"tabla.csv", "a,b\n1,2\n", false},
    };
    AbridorGio abridor;
    for (const auto& caso : casos) {
        const auto ruta = carpeta.ruta() / caso.nombre;
        std::ofstream(ruta, std::ios::binary) << caso.contenido;
        const auto tipo = abridor.tipo_de_contenido(ruta);
        ASSERT_TRUE(tipo.has_value()) << caso.nombre;
        EXPECT_EQ(tipo_de_programa(*tipo), caso.programa) << caso.nombre << ": " << *tipo;
        std::filesystem::remove(ruta);
    }
    EXPECT_EQ(abridor.tipo_de_contenido(carpeta.ruta() / "no-existe"), std::nullopt);
}

// A desktop with no program for "https:" (nothing in the person's or the system's application
// folders): the browser cannot be opened, and GIO says why in words that go to the log.
TEST(AbridorGio, SinProgramaParaHttpsNoAbreYDiceElPorQue) {
    prueba::CarpetaTemporal carpeta;
    for (const char* variable :
         {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
        const auto vacia = carpeta.ruta() / variable;
        std::filesystem::create_directories(vacia);
        ASSERT_EQ(::setenv(variable, vacia.c_str(), 1), 0);
    }
    ::unsetenv("GTK_USE_PORTAL");
    auto r = AbridorGio().abrir_direccion("https://127.0.0.1:9/oidc/authorize?state=x");
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
}

} // namespace
} // namespace quenlora::escritorio
