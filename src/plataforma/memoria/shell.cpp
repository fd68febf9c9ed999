/*
 * Plays the platform shell for tests. construir_contexto records the thread it ran on, and
 * construir keeps the montaje and builds the AplicacionEnMemoria. ejecutar then runs the set-up
 * step on the main thread and blocks until the application exits. State read from the test's
 * thread is kept under m_, and cv_ wakes esperar_preparada once set-up has run or terminado was
 * called. ejecutar and segunda_instancia use the application and montaje_ that construir left, so
 * construir must come first.
 */
#include "plataforma/memoria/shell.hpp"

#include <pthread.h>

#include "contexto/configuracion.hpp"

namespace quenlora::memoria {

std::expected<void, std::string> ShellEnMemoria::construir_contexto() {
    pthread_attr_t atributos;
    std::size_t pila = 0;
    // If the attributes cannot be read, the stack size is recorded as 0.
    if (::pthread_getattr_np(::pthread_self(), &atributos) == 0) {
        ::pthread_attr_getstacksize(&atributos, &pila);
        ::pthread_attr_destroy(&atributos);
    }
    // Sixteen bytes fit the longest thread name Linux keeps, terminator included.
    char nombre[16] = {};
    ::pthread_getname_np(::pthread_self(), nombre, sizeof nombre);
    {
        std::lock_guard l(m_);
        pila_ = pila;
        nombre_hilo_ = nombre;
        hilo_contexto_ = std::this_thread::get_id();
    }
    // The builder runs after m_ is released, so it may call this shell's readers without
    // deadlocking on the non-recursive mutex.
    if (al_construir_contexto) return al_construir_contexto();
    return {};
}

std::expected<Construccion, std::string> ShellEnMemoria::construir(Montaje montaje) {
    std::lock_guard l(m_);
    hilo_construccion_ = std::this_thread::get_id();
    // Recorded before the failure checks, so a failed or handed-over build still shows what it was
    // given. It is also taken before the states are moved into the application below.
    estados_al_construir_ = montaje.estados.orden();
    montaje_ = std::move(montaje);
    if (fallo_al_construir) return std::unexpected(*fallo_al_construir);
    if (otra_instancia_en_marcha) return Construccion::segunda_instancia;
    app_ = std::make_unique<AplicacionEnMemoria>(carpetas_, std::move(montaje_->estados));
    app_->fijar_despachador(montaje_->despachar);
    return Construccion::lista;
}

std::expected<int, std::string> ShellEnMemoria::ejecutar() {
    AplicacionEnMemoria* app = aplicacion();
    // Returning here leaves preparada_ unset, so esperar_preparada waits for terminado.
    if (fallo_ventana_principal) return std::unexpected(*fallo_ventana_principal);
    if (!sin_ventana_principal) app->anadir_ventana(std::string(configuracion::etiqueta_principal));
    (void)app->hilo_principal().ejecutar([&] {
        if (antes_de_preparar) antes_de_preparar(*app);
        montaje_->preparar(*app);
    });
    {
        std::lock_guard l(m_);
        preparada_ = true;
    }
    cv_.notify_all();
    return app->esperar_salida();
}

std::vector<std::type_index> ShellEnMemoria::estados_al_construir() const {
    std::lock_guard l(m_);
    return estados_al_construir_;
}

std::size_t ShellEnMemoria::pila_del_contexto() const {
    std::lock_guard l(m_);
    return pila_;
}

std::string ShellEnMemoria::hilo_del_contexto() const {
    std::lock_guard l(m_);
    return nombre_hilo_;
}

bool ShellEnMemoria::contexto_en_otro_hilo() const {
    std::lock_guard l(m_);
    // This is false when no context was built, since the id is then the default one.
    return hilo_contexto_ != std::thread::id{} && hilo_contexto_ != hilo_construccion_;
}

AplicacionEnMemoria* ShellEnMemoria::esperar_preparada() {
    std::unique_lock l(m_);
    cv_.wait(l, [&] { return preparada_ || terminado_; });
    // When both flags are set, the finished set-up wins and the application is returned.
    return preparada_ ? app_.get() : nullptr;
}

AplicacionEnMemoria* ShellEnMemoria::aplicacion() {
    std::lock_guard l(m_);
    return app_.get();
}

void ShellEnMemoria::segunda_instancia(std::vector<std::string> argumentos,
                                       std::string directorio) {
    AplicacionEnMemoria* app = aplicacion();
    (void)app->hilo_principal().ejecutar(
        [&] { montaje_->segunda_instancia(*app, std::move(argumentos), std::move(directorio)); });
}

void ShellEnMemoria::terminado() {
    {
        std::lock_guard l(m_);
        terminado_ = true;
    }
    cv_.notify_all();
}

} // namespace quenlora::memoria
