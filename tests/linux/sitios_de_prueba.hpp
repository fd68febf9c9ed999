#pragma once
// Sites for the product-view tests: TLS servers on 127.0.0.0/8 whose certificates only the
// web views of the test's own run accept, and the pages they serve.

#include <string>

#include <gtest/gtest.h>

#include "dobles/servidor_de_prueba.hpp"
#include "plataforma/linux/aplicacion_gtk.hpp"

namespace quenlora::prueba {

// The web views of this run accept the certificate of `servidor` for its own address.
inline void confiar_en(escritorio::AplicacionGtk& app, const ServidorDePrueba& servidor) {
    const std::string origen = servidor.origen();
    const auto inicio = origen.find("://") + 3;
    const std::string host = origen.substr(inicio, origen.rfind(':') - inicio);
    ASSERT_TRUE(app.en_hilo_principal_y_esperar([&] {
        GError* error = nullptr;
        GTlsCertificate* c =
            g_tls_certificate_new_from_pem(servidor.certificado_pem().c_str(), -1, &error);
        if (c == nullptr) {
            g_error_free(error);
            return false;
        }
        webkit_web_context_allow_tls_certificate_for_host(app.perfil().contexto(), c, host.c_str());
        g_object_unref(c);
        return true;
    }));
}

inline RespuestaDePrueba html(std::string cuerpo, Pares cabeceras = {}) {
    RespuestaDePrueba r;
    r.cabeceras = {{"Content-Type", "text/html; charset=utf-8"}};
    r.cabeceras.insert(r.cabeceras.end(), cabeceras.begin(), cabeceras.end());
    r.cuerpo = "<!doctype html><meta charset=\"utf-8\">" + std::move(cuerpo);
    return r;
}

} // namespace quenlora::prueba
