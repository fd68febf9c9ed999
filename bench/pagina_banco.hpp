#pragma once
// The measurements that the program and its bare floor run alike: steps played on the bench
// page of the main view (paginas-banco/banco.js), whose results come back in its title, and
// the openings and closings of product views, however each side makes them. Results are
// printed as "name value" lines.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>
#include <webkit2/webkit2.h>

#include "base/json.hpp"
#include "procesos_banco.hpp"

namespace quenlora::banco {

using namespace std::chrono_literals;

// Runs a piece of work on the main thread and waits for it.
using EnPrincipal = std::function<void(const std::function<void()>&)>;

// Time for the memory of newly opened views to settle before it is read.
inline constexpr auto reposo = 2s;
// The products opened together.
inline const std::vector<std::string> claves{"p1", "p2", "p3", "p4"};

inline void imprimir(const std::string& nombre, double valor) {
    std::printf("%s %.3f\n", nombre.c_str(), valor);
    std::fflush(stdout);
}

[[noreturn]] inline void fallar(const std::string& texto) {
    std::cerr << "el paso falló: " << texto << "\n";
    std::_Exit(1);
}

// The main view's page: steps started with a script, answered in its title as "id:JSON".
class Pagina {
  public:
    Pagina(WebKitWebView* vista, EnPrincipal en_principal)
        : vista_(vista), en_principal_(std::move(en_principal)) {
        en_principal_([this] {
            g_signal_connect(vista_, "notify::title", G_CALLBACK(&Pagina::al_cambiar), this);
            anotar(webkit_web_view_get_title(vista_));
        });
    }
    ~Pagina() {
        en_principal_([this] { g_signal_handlers_disconnect_by_data(vista_, this); });
    }
    Pagina(const Pagina&) = delete;
    Pagina& operator=(const Pagina&) = delete;

    bool lista() { return esperar("listo", 30s).has_value(); }

    // Runs `banco.<funcion>(id, <argumentos>)` on the page and answers its result.
    Json paso(const std::string& funcion, const std::string& argumentos = "",
              std::chrono::seconds limite = 60s) {
        const std::string id = "r" + std::to_string(siguiente_++);
        std::string script = "banco." + funcion + "('" + id + "'";
        if (!argumentos.empty()) script += ", " + argumentos;
        script += ")";
        en_principal_([&] {
            webkit_web_view_evaluate_javascript(vista_, script.c_str(), -1, nullptr, nullptr,
                                                nullptr, nullptr, nullptr);
        });
        auto resultado = esperar(id + ":", limite);
        if (!resultado) fallar("sin respuesta a " + script);
        return json::leer(*resultado).value_or(Json{{"error", *resultado}});
    }

  private:
    std::optional<std::string> esperar(const std::string& prefijo, std::chrono::seconds limite) {
        std::unique_lock l(m_);
        std::optional<std::string> hallado;
        cambio_.wait_for(l, limite, [&] {
            if (!ultimo_.starts_with(prefijo)) return false;
            hallado = ultimo_.substr(prefijo.size());
            return true;
        });
        return hallado;
    }
    static void al_cambiar(WebKitWebView* w, GParamSpec*, void* yo) {
        static_cast<Pagina*>(yo)->anotar(webkit_web_view_get_title(w));
    }
    void anotar(const char* titulo) {
        std::lock_guard l(m_);
        ultimo_ = titulo != nullptr ? titulo : "";
        cambio_.notify_all();
    }

    WebKitWebView* vista_;
    EnPrincipal en_principal_;
    int siguiente_ = 1;
    std::mutex m_;
    std::condition_variable cambio_;
    std::string ultimo_;
};

// Waits, up to 15 s, until no more processes than `procesos` run below this one (the web
// processes of closed views take a while to end on a loaded machine), then one second more for
// the memory to settle.
inline void esperar_reposo(std::size_t procesos) {
    for (int i = 0; i < 150 && descendientes(getpid()).size() > procesos; ++i)
        std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(1s);
}

// How one side opens a product view (answering the milliseconds until it is ready) and closes
// every one it opened.
struct Aperturas {
    std::function<double(const std::string& clave)> abrir;
    std::function<void()> cerrar;
};

// Opening one product and closing it, `veces` times after one unmeasured time; then the memory
// of all processes with no product view and with four.
inline void medir_apertura(const Aperturas& a, int veces) {
    const std::size_t procesos = descendientes(getpid()).size();
    std::vector<double> tiempos;
    for (int i = -1; i < veces; ++i) {
        const double t = a.abrir("p1");
        a.cerrar();
        if (i >= 0) tiempos.push_back(t);
        std::this_thread::sleep_for(500ms);
    }
    imprimir("apertura_mediana_ms", mediana(tiempos));
    imprimir("apertura_p90_ms", percentil(tiempos, 0.9));
    esperar_reposo(procesos);
    const double sin_vistas = memoria_total_mib(getpid());
    for (const auto& clave : claves)
        (void)a.abrir(clave);
    std::this_thread::sleep_for(reposo);
    const double con_cuatro = memoria_total_mib(getpid());
    imprimir("memoria_sin_vistas_mib", sin_vistas);
    imprimir("memoria_cuatro_vistas_mib", con_cuatro);
    imprimir("memoria_de_las_cuatro_mib", con_cuatro - sin_vistas);
    a.cerrar();
}

// `veces` cycles of opening a product and closing it; the memory of all processes, and of this
// one alone, after the first, the tenth, the middle one and the last.
inline void medir_ciclos(const Aperturas& a, int veces) {
    const std::size_t procesos = descendientes(getpid()).size();
    for (int i = 1; i <= veces; ++i) {
        (void)a.abrir("p1");
        a.cerrar();
        if (i == 1 || i == 10 || i == veces / 2 || i == veces) {
            esperar_reposo(procesos);
            imprimir("memoria_tras_ciclo_" + std::to_string(i) + "_mib",
                     memoria_total_mib(getpid()));
            imprimir("memoria_propia_tras_ciclo_" + std::to_string(i) + "_mib",
                     rss_kib(getpid()) / 1024.0);
        }
    }
}

// When each message from a page reaches the process, seen by an emission hook of the message
// signal, which runs before any handler: with calls made one after another, the time between
// two arrivals is one whole round trip (the answer's way back to the page, the page's next
// call, and its way to the process), measured on a clock finer than the page's.
class Llegadas {
  public:
    explicit Llegadas(EnPrincipal en_principal) : en_principal_(std::move(en_principal)) {
        en_principal_([this] {
            auto* clase = g_type_class_ref(WEBKIT_TYPE_USER_CONTENT_MANAGER);
            senal_ = g_signal_lookup("script-message-with-reply-received",
                                     WEBKIT_TYPE_USER_CONTENT_MANAGER);
            gancho_ = g_signal_add_emission_hook(senal_, 0, &Llegadas::al_llegar, this, nullptr);
            g_type_class_unref(clase);
        });
    }
    ~Llegadas() {
        en_principal_([this] { g_signal_remove_emission_hook(senal_, gancho_); });
    }
    Llegadas(const Llegadas&) = delete;
    Llegadas& operator=(const Llegadas&) = delete;

    // The times between consecutive arrivals so far, in milliseconds; starts counting anew.
    std::vector<double> intervalos() {
        std::vector<double> v;
        en_principal_([&] {
            for (std::size_t i = 1; i < instantes_.size(); ++i)
                v.push_back(
                    std::chrono::duration<double, std::milli>(instantes_[i] - instantes_[i - 1])
                        .count());
            instantes_.clear();
        });
        return v;
    }

  private:
    static gboolean al_llegar(GSignalInvocationHint*, guint, const GValue*, void* yo) {
        static_cast<Llegadas*>(yo)->instantes_.push_back(std::chrono::steady_clock::now());
        return TRUE;
    }

    EnPrincipal en_principal_;
    guint senal_ = 0;
    gulong gancho_ = 0;
    std::vector<std::chrono::steady_clock::time_point> instantes_; // main thread only
};

// Round trips of a synchronous command one after another, after 200 unmeasured ones.
inline void medir_puente(Pagina& pagina, const EnPrincipal& en_principal, int veces) {
    (void)pagina.paso("idaYVuelta", "200");
    Llegadas llegadas(en_principal);
    const Json total = pagina.paso("idaYVuelta", std::to_string(veces), 600s);
    if (!total.is_number()) fallar(total.dump());
    auto tiempos = llegadas.intervalos();
    // The last arrival is the step's own report of its result, if any; none comes after it.
    tiempos.resize(std::min<std::size_t>(tiempos.size(), static_cast<std::size_t>(veces - 1)));
    imprimir("puente_mediana_ms", mediana(tiempos));
    imprimir("puente_p99_ms", percentil(tiempos, 0.99));
    imprimir("puente_media_en_la_pagina_ms", total.get<double>() / veces);
}

// `por_segundo` calls a second for `segundos` seconds; how many were answered once, never and
// more than once.
inline void medir_carga(Pagina& pagina, int segundos, int por_segundo) {
    const Json r =
        pagina.paso("carga", std::to_string(segundos) + ", " + std::to_string(por_segundo),
                    std::chrono::seconds(segundos + 60));
    if (!r.is_object() || r.contains("error")) fallar(r.dump());
    for (auto clave :
         {"enviadas", "segundos", "una", "ninguna", "varias", "rechazadas", "mediana", "p99"})
        imprimir(std::string("carga_") + clave, r.value(clave, -1.0));
}

// Plays `modo` with its arguments; false for an unknown mode.
inline bool medir(const std::string& modo, int veces, int por_segundo, Pagina& pagina,
                  const EnPrincipal& en_principal, const Aperturas& aperturas) {
    if (modo == "apertura")
        medir_apertura(aperturas, veces);
    else if (modo == "ciclos")
        medir_ciclos(aperturas, veces);
    else if (modo == "puente")
        medir_puente(pagina, en_principal, veces);
    else if (modo == "carga")
        medir_carga(pagina, veces, por_segundo);
    else
        return false;
    return true;
}

} // namespace quenlora::banco
