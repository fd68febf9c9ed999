/*
 * Checks validar_qr_tributario, which admits a tax QR text only as an absolute https URL on the
 * default port, without user info, on one of the two validation hosts shown, with exactly the
 * ValidarQR path. Query and fragment are free, and scheme and host match in any case. Each table
 * case names its expected error text, or nullptr when admitted. A second test pins the length
 * limit.
 */
#include "caja/qr_tributario.hpp"

#include <gtest/gtest.h>

namespace quenlora {
namespace {

// Error expected when the text parses as a URL but its scheme, port, credentials, host or path are
// not the allowed ones.
constexpr const char* fuera = "El QR solo puede apuntar a la sede electrónica de la AEAT";
// Error expected when the text is not an absolute URL at all: a relative path, no scheme, an empty
// host, or a space in the host.
constexpr const char* no_url = "El QR tributario no es una URL válida";

TEST(QrTributario, SoloAdmiteLosDosExtremosDeValidacion) {
    // The production validation URL with no query; cases add a query, a fragment, a port or case
    // changes to it.
    const std::string p = "https://www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR";
    const struct {
        std::string url;
        const char* error; // nullptr: admitted
    } casos[] = {
        {p + "?nif=89890001K&numserie=12345678-G33&fecha=01-09-2024&importe=241.4", nullptr},
        {"https://prewww2.aeat.es/wlpl/TIKE-CONT/ValidarQR?nif=1", nullptr},
        {p, nullptr},
        {p + "#arriba", nullptr},
        {"https://WWW2.AgenciaTributaria.GOB.ES/wlpl/TIKE-CONT/ValidarQR?a=1", nullptr},
        {"HTTPS://www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR", nullptr},
        {"https://www2.agenciatributaria.gob.es:443/wlpl/TIKE-CONT/ValidarQR?a=1", nullptr},
        // The path is compared as the parser leaves it: dot segments resolved.
        {"https://www2.agenciatributaria.gob.es/wlpl/x/../TIKE-CONT/ValidarQR", nullptr},
        {"https://www2.agenciatributaria.gob.es:8443/wlpl/TIKE-CONT/ValidarQR", fuera},
        {"http://www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR", fuera},
        {"http://www2.agenciatributaria.gob.es:443/wlpl/TIKE-CONT/ValidarQR", fuera},
        {"https://yo@www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR", fuera},
        {"https://:clave@www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR", fuera},
        {"https://www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR/", fuera},
        {"https://www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/validarqr", fuera},
        {"https://www2.agenciatributaria.gob.es/wlpl/TIKE%2DCONT/ValidarQR", fuera},
        {"https://www2.agenciatributaria.gob.es/", fuera},
        {"https://x.www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR", fuera},
        {"https://www2.agenciatributaria.gob.es.example/wlpl/TIKE-CONT/ValidarQR", fuera},
        {"https://prewww2.aeat.es/wlpl/TIKE-CONT/ValidarQR?x=1@otra.example", nullptr},
        {"https://otra.example/?https://www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR",
         fuera},
        {"blob:https://www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR", fuera},
        {"/wlpl/TIKE-CONT/ValidarQR", no_url},
        {"www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR", no_url},
        {"", no_url},
        {"https://", no_url},
        {"https://www2 agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR", no_url},
    };
    // Both directions are checked: an admitted case must give a value, and a refused one must fail
    // with exactly its text.
    for (const auto& c : casos) {
        const auto r = validar_qr_tributario(c.url);
        EXPECT_EQ(r.has_value(), c.error == nullptr) << c.url;
        // The text is compared only when the call failed, so a wrongly admitted case reports just
        // the first expectation.
        if (!r && c.error) {
            EXPECT_EQ(r.error(), c.error) << c.url;
        }
    }
}

TEST(QrTributario, ComoMucho2048Bytes) {
    // The base is 51 bytes, so justo gets 1997 'a's and is exactly 2048 bytes long.
    const std::string base = "https://prewww2.aeat.es/wlpl/TIKE-CONT/ValidarQR?r=";
    const std::string justo = base + std::string(2048 - base.size(), 'a');
    EXPECT_TRUE(validar_qr_tributario(justo));
    // One byte more is still a well-formed admitted URL, so only its length can cause this
    // refusal.
    const auto r = validar_qr_tributario(justo + "a");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "El QR es demasiado largo");
}

} // namespace
} // namespace quenlora
