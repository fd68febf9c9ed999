// Many seeded, varied documents rendered at both widths. Each one must keep the layout's
// promises (every printed line fits the paper, only code page 858 text between the printer's
// own commands, a refusal only with one of the known texts); a document that breaks one is
// named and written out. All of them are then folded into one digest: any change to a single
// printed byte (or to a refusal's text) of any of them changes it. The texts mix ASCII, code
// page 858 letters, typographic marks, characters the printer lacks, controls and broken UTF-8,
// at lengths around the 300-character limit and the line widths.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "caja/impresion.hpp"
#include "caja/qr_tributario.hpp"

namespace quenlora {
namespace {

class Generador {
  public:
    explicit Generador(std::uint32_t semilla) : azar_(semilla) {}

    // [0, n): the engine's raw output, whose sequence the standard fixes.
    std::size_t menor_que(std::size_t n) { return azar_() % n; }

    std::string texto() {
        static const std::vector<std::string> trozos = {"Café",      "con",
                                                        "leche",     " ",
                                                        "tostada",   "ÑANDÚ",
                                                        "€",         "×",
                                                        "·",         "½",
                                                        "ç",         "ü",
                                                        "…",         "–",
                                                        "—",         "“cita”",
                                                        "‘x’",       "•",
                                                        "─┼─",       "█",
                                                        "😀",         "中文",
                                                        "\t",        "\x01",
                                                        "\x7f",      "\xC2\x85",
                                                        "\xC2\xA0",  "\xFF",
                                                        "\xE2\x82",  "\xED\xA0\x80",
                                                        "\xC0\xAF",  "\xF4\x90\x80",
                                                        "0",         "12,50",
                                                        "-",         ".",
                                                        "Retención", "a",
                                                        "Z",         "\n",
                                                        "\r\n",      "\xE2\x80\xA8"};
        std::string t;
        const std::size_t largo = menor_que(60) == 0 ? 40 + menor_que(200) : menor_que(12);
        for (std::size_t i = 0; i < largo; ++i)
            t += trozos[menor_que(trozos.size())];
        return t;
    }

    std::string importe() {
        static const std::vector<std::string> validos = {
            "0.00",  "0,00",    "3,40",
            "-12.5", "1234567", "9,999999",
            "0",     "-0.00",   "12345678901234567890123456789012"};
        if (menor_que(300) == 0) return texto(); // mostly refused, now and then a valid one
        if (menor_que(3) == 0) return validos[menor_que(validos.size())];
        std::string t = menor_que(5) == 0 ? "-" : "";
        for (std::size_t i = 0, n = 1 + menor_que(7); i < n; ++i)
            t += static_cast<char>('0' + menor_que(10));
        if (menor_que(2) == 0) {
            t += menor_que(2) == 0 ? ',' : '.';
            for (std::size_t i = 0, n = 1 + menor_que(6); i < n; ++i)
                t += static_cast<char>('0' + menor_que(10));
        }
        return t;
    }

    Ticket ticket() {
        Ticket t;
        t.version = menor_que(100) == 0 ? 2 : 1;
        t.tipo_factura = texto();
        t.titulo = texto();
        t.numero = texto();
        t.fecha = texto();
        t.emisor.nombre = texto();
        t.cliente.nombre = menor_que(3) == 0 ? " \t\xC2\xA0" : texto();
        for (std::size_t i = 0, n = menor_que(25); i < n; ++i)
            t.lineas.push_back({texto(), importe(), importe()});
        for (std::size_t i = 0, n = menor_que(4); i < n; ++i)
            t.totales.grupos.push_back({texto(), importe(), importe()});
        t.totales.base_total = importe();
        t.totales.cuota_iva = importe();
        t.totales.cuota_recargo = importe();
        t.totales.retencion = importe();
        t.totales.total_factura = importe();
        for (std::size_t i = 0, n = menor_que(4); i < n; ++i)
            t.pagos.push_back({texto(), importe()});
        if (menor_que(3) == 0)
            t.qr = Qr{"https://www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR?nif=B1&"
                      "numserie=T-" +
                      std::to_string(menor_que(1000)) + "&fecha=01-01-2026&importe=3.40"};
        return t;
    }

    Pedido pedido() {
        Pedido p;
        p.numero = azar_();
        p.estado = texto();
        for (std::size_t i = 0, n = menor_que(25); i < n; ++i)
            p.lineas.push_back({texto(), texto()});
        return p;
    }

    Cierre cierre() {
        Cierre c;
        c.empresa = texto();
        c.caja = texto();
        c.abierta = texto();
        c.cerrada = texto();
        c.fondo = importe();
        for (std::size_t i = 0, n = menor_que(5); i < n; ++i) {
            FormaCierre f;
            f.forma = menor_que(2) == 0 ? "Efectivo" : texto();
            f.ventas = static_cast<std::uint32_t>(menor_que(500));
            f.importe = importe();
            f.devoluciones = static_cast<std::uint32_t>(menor_que(3));
            f.devuelto = importe();
            f.entregado = importe();
            f.cambio = importe();
            c.formas.push_back(f);
        }
        c.entradas = importe();
        c.salidas = importe();
        c.cajon = static_cast<std::uint32_t>(menor_que(10));
        c.efectivo_esperado = importe();
        if (menor_que(2) == 0) c.contado = importe();
        if (menor_que(2) == 0) c.descuadre = importe();
        c.total = importe();
        return c;
    }

  private:
    std::mt19937 azar_;
};

// FNV-1a, 64 bits.
void plegar(std::uint64_t& resumen, std::string_view bytes) {
    for (char c : bytes) {
        resumen ^= static_cast<unsigned char>(c);
        resumen *= 0x100000001B3ull;
    }
}

// The first broken promise of a rendered document, or nothing. Between the printer's own
// commands (initialise, code page, alignment, cut, the QR block with its stated length) every
// byte is a printable code page 858 byte, and no line holds more of them than the paper's width.
std::optional<std::string> promesa_rota(std::string_view b, std::size_t ancho) {
    std::size_t columnas = 0;
    for (std::size_t i = 0; i < b.size();) {
        const auto c = static_cast<unsigned char>(b[i]);
        const std::string_view resto = b.substr(i);
        if (resto.starts_with("\x1B@")) {
            i += 2;
        } else if (resto.starts_with("\x1Bt") ||
                   resto.starts_with("\x1B"
                                     "a") ||
                   resto.starts_with(std::string_view("\x1DV\0", 3))) {
            i += 3;
        } else if (resto.starts_with("\x1D(k") && resto.size() >= 5) {
            i += 5 + static_cast<unsigned char>(resto[3]) +
                 256u * static_cast<unsigned char>(resto[4]);
        } else if (c == '\n') {
            if (columnas > ancho)
                return "una línea de " + std::to_string(columnas) + " columnas pasa de " +
                       std::to_string(ancho) + ", antes de la posición " + std::to_string(i);
            columnas = 0;
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            return "byte de control " + std::to_string(c) + " en el texto, posición " +
                   std::to_string(i);
        } else {
            ++columnas;
            ++i;
        }
    }
    if (!b.ends_with(std::string_view("\n\n\x1DV\0", 5))) return "no termina con el corte";
    return std::nullopt;
}

// Written to a temporary folder that the failure names, so that a broken document can be
// looked at byte by byte.
void escribir_documento(std::size_t numero, std::uint8_t ancho, std::string_view bytes) {
    const auto carpeta = std::filesystem::temp_directory_path() / "quenlora-impresion-variada";
    std::filesystem::create_directories(carpeta);
    const auto ruta =
        carpeta / ("documento-" + std::to_string(numero) + "-" + std::to_string(ancho) + ".bin");
    std::ofstream(ruta, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    ADD_FAILURE() << "documento " << numero << " a " << int(ancho) << " columnas escrito en "
                  << ruta;
}

TEST(Impresion, MilDocumentosVariadosCumplenLaMaquetaYDanSiempreLosMismosBytes) {
    const std::set<std::string_view> rechazos_conocidos = {version_no_admitida,
                                                           ticket_demasiadas_lineas,
                                                           ticket_demasiados_pagos,
                                                           ticket_demasiados_grupos,
                                                           pedido_demasiadas_lineas,
                                                           cierre_demasiadas_formas,
                                                           qr_demasiado_grande,
                                                           texto_demasiado_largo,
                                                           importe_no_valido,
                                                           qr_demasiado_largo,
                                                           qr_no_es_url,
                                                           qr_fuera_de_la_aeat};
    Generador g(20261215);
    std::uint64_t resumen = 0xCBF29CE484222325ull;
    std::size_t impresos = 0;
    for (std::size_t i = 0; i < 1000; ++i) {
        DocumentoImpresion d;
        switch (g.menor_que(3)) {
        case 0:
            d = g.ticket();
            break;
        case 1:
            d = g.pedido();
            break;
        default:
            d = g.cierre();
        }
        for (std::uint8_t ancho : {42, 48}) {
            const auto r = renderizar_documento(d, ancho);
            if (r) {
                if (auto rota = promesa_rota(*r, ancho)) {
                    ADD_FAILURE() << *rota;
                    escribir_documento(i, ancho, *r);
                }
            } else {
                EXPECT_TRUE(rechazos_conocidos.contains(r.error()))
                    << "documento " << i << ": rechazo desconocido \"" << r.error() << "\"";
            }
            plegar(resumen, r ? "B" + *r : "E" + r.error());
            plegar(resumen, "|");
            impresos += r.has_value();
        }
    }
    // Enough of them pass every check to cover the layout, not only the refusals.
    EXPECT_GT(impresos, 600u) << impresos;
    EXPECT_EQ(resumen, 0x7681F6155DA8486Bull);
}

} // namespace
} // namespace quenlora
