#pragma once
// Sites for the product-view tests: TLS servers on 127.0.0.0/8 whose certificates only the
// web views of the test's own run accept, and the pages they serve.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dobles/servidor_de_prueba.hpp"
#include "plataforma/linux/aplicacion_gtk.hpp"

namespace quenlora::prueba {

// The web views of this run accept the certificate of `servidor` for its own address, or for
// `host` when given (a product's name that a tunnel takes to it).
inline void confiar_en(escritorio::AplicacionGtk& app, const ServidorDePrueba& servidor,
                       std::string host = {}) {
    const std::string origen = servidor.origen();
    const auto inicio = origen.find("://") + 3;
    if (host.empty()) host = origen.substr(inicio, origen.rfind(':') - inicio);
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

// An HTTP proxy on 127.0.0.1 that only opens tunnels (CONNECT), each to a port of 127.0.0.1
// named by the host asked for, so that a view reaches a product at its own address (its host,
// the default port) while the site is a test server here; any other host is refused. Set for
// the run's views with `por_el_tunel`.
class Tunel {
  public:
    explicit Tunel(std::map<std::string, std::uint16_t> destinos) : destinos_(std::move(destinos)) {
        escucha_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof a;
        if (::bind(escucha_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(escucha_, 16) != 0 ||
            ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &largo) != 0)
            ADD_FAILURE() << "el túnel no escucha";
        puerto_ = ntohs(a.sin_port);
        aceptar_ = std::thread([this] {
            for (;;) {
                const int cliente = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
                if (cliente < 0) return;
                std::lock_guard l(m_);
                conexiones_.emplace_back([this, cliente] { atender(cliente); });
            }
        });
    }
    ~Tunel() {
        parar_ = true;
        ::shutdown(escucha_, SHUT_RDWR);
        aceptar_.join();
        ::close(escucha_);
        std::lock_guard l(m_);
        for (auto& c : conexiones_)
            c.join();
    }
    Tunel(const Tunel&) = delete;
    Tunel& operator=(const Tunel&) = delete;

    std::uint16_t puerto() const { return puerto_; }

  private:
    static int conectar(std::uint16_t puerto) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(puerto);
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
        ::close(s);
        return -1;
    }

    void atender(int cliente) {
        std::string cabeza;
        char b[16384];
        while (cabeza.find("\r\n\r\n") == std::string::npos && cabeza.size() < 8192) {
            const auto n = ::recv(cliente, b, 1, 0);
            if (n <= 0) return (void)::close(cliente);
            cabeza.append(b, 1);
        }
        // "CONNECT host:443 HTTP/1.1"
        const auto fin = cabeza.find(' ', 8);
        const std::string destino = cabeza.starts_with("CONNECT ") && fin != std::string::npos
                                        ? cabeza.substr(8, fin - 8)
                                        : std::string();
        const auto it = destinos_.find(destino.substr(0, destino.rfind(':')));
        const int sitio =
            it != destinos_.end() && destino.ends_with(":443") ? conectar(it->second) : -1;
        if (sitio < 0) {
            const std::string no = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
            (void)::send(cliente, no.data(), no.size(), MSG_NOSIGNAL);
            return (void)::close(cliente);
        }
        const std::string si = "HTTP/1.1 200 Connection established\r\n\r\n";
        (void)::send(cliente, si.data(), si.size(), MSG_NOSIGNAL);
        pollfd fds[2] = {{cliente, POLLIN, 0}, {sitio, POLLIN, 0}};
        while (!parar_) {
            if (::poll(fds, 2, 100) < 0) break;
            bool cerrado = false;
            for (int i = 0; i < 2 && !cerrado; ++i) {
                if (fds[i].revents == 0) continue;
                const auto n = ::recv(fds[i].fd, b, sizeof b, 0);
                cerrado = n <= 0 ||
                          ::send(fds[1 - i].fd, b, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n;
            }
            if (cerrado) break;
        }
        ::close(sitio);
        ::close(cliente);
    }

    std::map<std::string, std::uint16_t> destinos_;
    int escucha_ = -1;
    std::uint16_t puerto_ = 0;
    std::atomic<bool> parar_{false};
    std::thread aceptar_;
    std::mutex m_;
    std::vector<std::thread> conexiones_;
};

// Every view of the run goes out through `tunel`.
inline void por_el_tunel(escritorio::AplicacionGtk& app, const Tunel& tunel) {
    ASSERT_TRUE(app.en_hilo_principal_y_esperar([&] {
        const std::string proxy = "http://127.0.0.1:" + std::to_string(tunel.puerto());
        WebKitNetworkProxySettings* ajustes =
            webkit_network_proxy_settings_new(proxy.c_str(), nullptr);
        webkit_website_data_manager_set_network_proxy_settings(
            webkit_web_context_get_website_data_manager(app.perfil().contexto()),
            WEBKIT_NETWORK_PROXY_MODE_CUSTOM, ajustes);
        webkit_network_proxy_settings_free(ajustes);
        return true;
    }));
}

} // namespace quenlora::prueba
