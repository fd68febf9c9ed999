#pragma once
// The web panel's sign-in as a standard OpenID Connect provider answers it, over a panel
// double: "/oidc/authorize" authenticates the person (or reuses the browser's session with the
// panel) and sends the browser back to "redirect_uri" with a one-time code and the state;
// "/api/oidc/token" exchanges that code for tokens whose ID token carries its time of issue
// ("iat"), the nonce and, when the request gave "max_age" (or the provider is set to always),
// "auth_time". The person types their credentials again when there is no session yet, when
// "prompt" holds "login", or when the session is older than "max_age" seconds ("max_age=0"
// always does).

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/json.hpp"
#include "dobles/servidor_de_prueba.hpp"

namespace quenlora::prueba {

class ProveedorOidc {
  public:
    using Reloj = std::function<std::chrono::system_clock::time_point()>;

    // Answers the two endpoints of `panel` (through its handler for requests without a
    // scripted answer) for a person with these claims, at the time `ahora` tells.
    ProveedorOidc(ServidorDePrueba& panel, Json afirmaciones, Reloj ahora);

    // The browser already holds a session with the panel, authenticated at `cuando`.
    void sesion_del_navegador(std::chrono::system_clock::time_point cuando);
    // Some providers put "auth_time" in every ID token; standard ones at least when asked.
    void siempre_auth_time(bool siempre);
    // How many times the person was asked for their credentials.
    int autenticaciones() const;

  private:
    struct Codigo {
        std::string nonce;
        std::optional<std::int64_t> auth_time;
    };
    std::optional<RespuestaDePrueba> atender(const PeticionRecibida& peticion);
    RespuestaDePrueba autorizar(const PeticionRecibida& peticion);
    RespuestaDePrueba canjear(const PeticionRecibida& peticion);

    Json afirmaciones_;
    Reloj ahora_;
    mutable std::mutex m_;
    std::optional<std::chrono::system_clock::time_point> sesion_;
    bool siempre_ = false;
    int autenticaciones_ = 0;
    int siguiente_ = 0;
    std::map<std::string, Codigo> codigos_;
};

} // namespace quenlora::prueba
