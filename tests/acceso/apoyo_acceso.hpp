#pragma once
// Shared by the sign-in and access tests: an application as start-up leaves it, the web-panel
// double over TLS as its panel, the panel's token answers and a browser played over real TCP.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "acceso/comandos_acceso.hpp"
#include "acceso/enlaces_estado.hpp"
#include "acceso/llavero.hpp"
#include "acceso/reentrada_estado.hpp"
#include "acceso/sesion_estado.hpp"
#include "apoyo/app_en_memoria.hpp"
#include "apoyo/carpeta_temporal.hpp"
#include "base/archivo.hpp"
#include "base/http.hpp"
#include "base/url.hpp"
#include "dobles/autoridad_de_prueba.hpp"
#include "dobles/servidor_de_prueba.hpp"
#include "dobles/token_de_prueba.hpp"
#include "nucleo/comandos.hpp"
#include "plataforma/memoria/aplicacion.hpp"

namespace quenlora::prueba {

inline RespuestaDePrueba con_json(const Json& cuerpo, int estado = 200) {
    RespuestaDePrueba r;
    r.estado = estado;
    r.cabeceras = {{"Content-Type", "application/json"}};
    r.cuerpo = json::compacto(cuerpo);
    return r;
}

inline RespuestaDePrueba con_estado(int estado, std::string cuerpo = {}) {
    RespuestaDePrueba r;
    r.estado = estado;
    r.cuerpo = std::move(cuerpo);
    return r;
}

// Claims of an ID token for this client that expire in 2100.
inline Json afirmaciones_de_ana(std::optional<std::string> nonce = std::nullopt) {
    Json a = {{"iss", "https://panel"},
              {"aud", "quenlora-app"},
              {"exp", 4102444800},
              {"email", "ana@example.com"},
              {"name", "Ana"}};
    if (nonce) a["nonce"] = *nonce;
    return a;
}

inline const Json persona_ana = {{"email", "ana@example.com"}, {"nombre", "Ana"}};

// A token answer as the panel sends it.
inline Json tokens_de_panel(const Json& afirmaciones, std::string access_token,
                            Json refresh_token = nullptr, Json expires_in = 3600) {
    Json t = {{"id_token", token_de_identidad_sin_firmar(afirmaciones)},
              {"access_token", std::move(access_token)}};
    if (!refresh_token.is_null()) t["refresh_token"] = std::move(refresh_token);
    if (!expires_in.is_null()) t["expires_in"] = std::move(expires_in);
    return t;
}

inline Resultado rechazo(const ErrorApp& e) {
    return std::unexpected(serializar_error_app(e));
}

// The entry "panel-refresh" as the store holds it now.
inline std::optional<std::string> refresco_guardado(memoria::AplicacionEnMemoria& app) {
    auto entradas = app.credenciales_en_memoria().entradas();
    auto it = entradas.find({std::string(servicio_del_llavero), std::string(entrada_refresco)});
    if (it == entradas.end()) return std::nullopt;
    return it->second;
}

// The lines of "quenlora.log", each without its time stamp.
inline std::vector<std::string> lineas_del_registro(memoria::AplicacionEnMemoria& app) {
    std::vector<std::string> lineas;
    std::istringstream texto(
        archivo::leer(*app.carpetas().registros / "quenlora.log").value_or(""));
    for (std::string linea; std::getline(texto, linea);)
        lineas.push_back(linea.substr(linea.find(' ') + 1));
    return lineas;
}

// The query pairs of an address, the last value of a repeated name counting.
inline std::map<std::string, std::string> parametros_de(const std::string& direccion) {
    std::map<std::string, std::string> m;
    for (auto& p : url::analizar(direccion).value().parametros())
        m[p.nombre] = p.valor;
    return m;
}

// A plain TCP connection to a port of 127.0.0.1, as a browser or a stray program opens one.
class ClienteCrudo {
  public:
    explicit ClienteCrudo(std::uint16_t puerto) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval espera{static_cast<time_t>(limite.count()), 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(puerto);
        EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    ~ClienteCrudo() {
        if (fd_ >= 0) ::close(fd_);
    }
    ClienteCrudo(const ClienteCrudo&) = delete;
    ClienteCrudo& operator=(const ClienteCrudo&) = delete;

    void enviar(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    void cerrar_escritura() { ::shutdown(fd_, SHUT_WR); }
    // Drops the connection with a reset, as a browser tab closed mid-request may.
    void cortar() {
        linger l{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(fd_);
        fd_ = -1;
    }
    // Everything until the other side closes.
    std::string leer_todo() {
        std::string todo;
        char trozo[4096];
        for (;;) {
            const ssize_t n = ::recv(fd_, trozo, sizeof trozo, 0);
            if (n <= 0) break;
            todo.append(trozo, static_cast<std::size_t>(n));
        }
        return todo;
    }

  private:
    int fd_ = -1;
};

// The managed state of this subsystem, as start-up registers it.
inline EstadosGestionados estados_de_acceso() {
    EstadosGestionados estados;
    estados.gestionar(std::make_shared<Sesion>());
    estados.gestionar(std::make_shared<Pendiente>());
    estados.gestionar(std::make_shared<AvisoDeSesion>());
    estados.gestionar(std::make_shared<HashPendiente>());
    return estados;
}

inline const TablaDeComandos& tabla_de_acceso() {
    static const TablaDeComandos tabla(filas_de_acceso());
    return tabla;
}

// An application as start-up leaves it, with the panel double as its web panel.
class ConPanel : public ::testing::Test {
  protected:
    ConPanel() { app = arrancar(); }

    std::unique_ptr<memoria::AplicacionEnMemoria> arrancar() {
        auto nueva =
            std::make_unique<memoria::AplicacionEnMemoria>(carpeta.carpetas(), estados_de_acceso());
        nueva->anadir_ventana("main");
        nueva->fijar_despachador([](Llamada& ll) { return tabla_de_acceso().despachar(ll); });
        nueva->fijar_cliente_http(cliente_del_panel());
        nueva->sistema_en_memoria().fijar_variable("QUENLORA_PANEL_URL", panel.origen());
        return nueva;
    }

    // A new run: fresh state, the same user's secret store.
    void reiniciar() {
        auto entradas = app->credenciales_en_memoria().entradas();
        app = arrancar();
        for (const auto& [clave, valor] : entradas)
            (void)app->credenciales_en_memoria().guardar(clave.first, clave.second, valor,
                                                         Desbloqueo::preguntando);
    }

    ClienteHttp cliente_del_panel(bool seguir_redirecciones = true) {
        OpcionesClienteHttp op;
        op.raices_pem = autoridad.certificado_pem();
        op.entorno = [](std::string_view) { return std::optional<std::string>(); };
        if (!seguir_redirecciones) op.redirecciones.reset();
        return ClienteHttp::crear(op).value();
    }

    Resultado invocar(const std::string& comando, Json argumentos = Json::object()) {
        auto futuro = app->invocar("main", comando, std::move(argumentos));
        return obtener(futuro);
    }
    std::future<Resultado> lanzar(const std::string& comando, Json argumentos = Json::object()) {
        return app->invocar("main", comando, std::move(argumentos));
    }

    Sesion& sesion() { return *app->estado<Sesion>(); }
    void guardar_refresco(const std::string& valor) {
        (void)app->credenciales_en_memoria().guardar(servicio_del_llavero, entrada_refresco, valor,
                                                     Desbloqueo::preguntando);
    }
    void fijar_interruptor(const std::string& valor) {
        (void)app->credenciales_en_memoria().guardar(servicio_del_llavero, entrada_bloqueo, valor,
                                                     Desbloqueo::preguntando);
    }
    std::vector<PeticionRecibida> peticiones_de_token() {
        std::vector<PeticionRecibida> r;
        for (auto& p : panel.peticiones())
            if (p.ruta == "/api/oidc/token") r.push_back(std::move(p));
        return r;
    }

    CarpetaTemporal carpeta;
    AutoridadDePrueba autoridad;
    ServidorDePrueba panel{autoridad};
    std::unique_ptr<memoria::AplicacionEnMemoria> app;
};

} // namespace quenlora::prueba
