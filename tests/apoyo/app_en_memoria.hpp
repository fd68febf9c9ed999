#pragma once
// Shared by the tests on the in-memory application: page calls and tiny native tables.

#include <chrono>
#include <future>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "apoyo/esperas.hpp"
#include "base/tiempo_de_ejecucion.hpp"
#include "nucleo/bandeja.hpp"
#include "plataforma/llamada.hpp"
#include "plataforma/memoria/aplicacion.hpp"

namespace quenlora::prueba {

// Once the test has moved the clock: every timer due has fired and what it launched has run, so
// that a check that it changed nothing is not made before it ran.
inline void esperar_lo_vencido(TiempoDeEjecucion& tiempo) {
    tiempo.temporizadores().esperar_vencidas();
    tiempo.tareas().esperar_quietud();
}

inline Resultado invocar(memoria::AplicacionEnMemoria& app, const std::string& comando,
                         Json argumentos = Json::object(), const std::string& vista = "main") {
    auto futuro = app.invocar(vista, comando, std::move(argumentos));
    return obtener(futuro);
}

inline TablasDeTraduccion tablas_de_prueba() {
    return [](Idioma idioma) -> std::string_view {
        switch (idioma) {
        case Idioma::ca:
            return R"({"ajustes":{"bandeja":{"abrir":"Obre Quenlora","salir":"Surt de Quenlora"}}})";
        case Idioma::en:
            return R"({"ajustes":{"bandeja":{"abrir":"Open Quenlora","salir":"Quit Quenlora"}}})";
        case Idioma::es:
            break;
        }
        return R"({"ajustes":{"bandeja":{"abrir":"Abrir Quenlora","salir":"Salir de Quenlora"}}})";
    };
}

} // namespace quenlora::prueba
