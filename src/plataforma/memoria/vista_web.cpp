/*
 * Simulates a web view tied to a window it holds only weakly. Each operation runs on the main
 * thread through operar, which logs it, fails it when fallos holds its first word or the view was
 * closed, and applies its effect under m_. documento_ holds the confirmed address, starting from
 * the description's. The test plays the page with the simular_ methods, which call the
 * description's handlers on the main thread, and seeds cookies per address.
 */
#include "plataforma/memoria/vista_web.hpp"

namespace quenlora::memoria {

VistaWebEnMemoria::VistaWebEnMemoria(DescripcionVista descripcion, std::weak_ptr<Ventana> ventana,
                                     std::shared_ptr<HiloPrincipal> hilo,
                                     std::function<void(const VistaWeb&)> al_terminar)
    : descripcion_(std::move(descripcion)), ventana_(std::move(ventana)), hilo_(std::move(hilo)),
      al_terminar_(std::move(al_terminar)) {
    // Confirmed at once, so direccion answers the initial address before any load is simulated.
    documento_.confirmar(descripcion_.direccion);
}

VistaWeb::Hecho VistaWebEnMemoria::operar(std::string nombre, const std::function<void()>& efecto) {
    return hilo_->ejecutar([&]() -> Hecho {
        bitacora_.anotar(nombre);
        // Keyed on the first word: "fijar_tamano 800x600" is checked as "fijar_tamano".
        if (auto f = fallos_.comprobar(nombre.substr(0, nombre.find(' '))); !f) return f;
        // The closed check and the effect happen under one hold of m_, so readers never see a
        // change made after cerrada_ was set.
        std::lock_guard l(m_);
        if (cerrada_) return std::unexpected(std::string("la vista ya no existe"));
        if (efecto) efecto();
        return {};
    });
}

std::string VistaWebEnMemoria::etiqueta_de_ventana() const {
    auto v = ventana_.lock();
    // The label is empty when the window is gone, since ventana_ does not keep it alive.
    return v ? v->etiqueta() : std::string();
}

std::expected<std::shared_ptr<Ventana>, std::string> VistaWebEnMemoria::ventana() {
    // Checks the failure, but the call is neither logged nor run on the main thread.
    if (auto f = fallos_.comprobar("ventana"); !f) return std::unexpected(f.error());
    auto v = ventana_.lock();
    if (!v) return std::unexpected(std::string("la ventana ya no existe"));
    return v;
}

std::expected<std::string, std::string> VistaWebEnMemoria::direccion() {
    std::string d;
    auto h = operar("direccion", [&] { d = documento_.direccion(); });
    if (!h) return std::unexpected(h.error());
    return d;
}

VistaWeb::Hecho VistaWebEnMemoria::navegar(const std::string& direccion) {
    // The address is confirmed at once; load events come only from simular_carga.
    return operar("navegar " + direccion, [&] { documento_.confirmar(direccion); });
}
VistaWeb::Hecho VistaWebEnMemoria::recargar() {
    return operar("recargar", nullptr);
}
VistaWeb::Hecho VistaWebEnMemoria::atras() {
    return operar("atras", nullptr);
}
VistaWeb::Hecho VistaWebEnMemoria::ejecutar_script(const std::string& codigo) {
    return operar("ejecutar_script " + codigo, nullptr);
}
VistaWeb::Hecho VistaWebEnMemoria::mostrar() {
    return operar("mostrar", [&] { visible_ = true; });
}
VistaWeb::Hecho VistaWebEnMemoria::ocultar() {
    return operar("ocultar", [&] { visible_ = false; });
}
VistaWeb::Hecho VistaWebEnMemoria::enfocar() {
    return operar("enfocar", nullptr);
}

VistaWeb::Hecho VistaWebEnMemoria::cerrar() {
    auto h = operar("cerrar", [&] { cerrada_ = true; });
    if (h) {
        documento_.cerrar();
        // Runs outside m_ and only on success; a second cerrar finds the view closed and fails.
        al_terminar_(*this);
    }
    return h;
}

VistaWeb::Hecho VistaWebEnMemoria::fijar_posicion(std::int32_t x, std::int32_t y) {
    return operar("fijar_posicion " + std::to_string(x) + "," + std::to_string(y), nullptr);
}
VistaWeb::Hecho VistaWebEnMemoria::fijar_tamano(std::uint32_t ancho, std::uint32_t alto) {
    return operar("fijar_tamano " + std::to_string(ancho) + "x" + std::to_string(alto), nullptr);
}
VistaWeb::Hecho VistaWebEnMemoria::fijar_zoom(double factor) {
    // std::to_string prints six decimals, so a factor of 1.5 logs "fijar_zoom 1.500000".
    return operar("fijar_zoom " + std::to_string(factor), [&] { zoom_ = factor; });
}

std::expected<std::vector<Cookie>, std::string>
VistaWebEnMemoria::cookies(const std::string& direccion) {
    // Called on the main thread, it fails at once, before logging or checking failures.
    if (hilo_->es_este_hilo()) return std::unexpected(std::string(texto_espera_en_hilo_principal));
    std::vector<Cookie> c;
    auto h = operar("cookies " + direccion, [&] {
        // An address with no cookies set gives an empty list, not a failure.
        if (auto it = cookies_.find(direccion); it != cookies_.end()) c = it->second;
    });
    if (!h) return std::unexpected(h.error());
    return c;
}

VistaWeb::Hecho VistaWebEnMemoria::borrar_datos_de_navegacion() {
    if (hilo_->es_este_hilo()) return std::unexpected(std::string(texto_espera_en_hilo_principal));
    // Clears the cookies of every address.
    return operar("borrar_datos_de_navegacion", [&] { cookies_.clear(); });
}

void VistaWebEnMemoria::fijar_direccion(std::string direccion) {
    // Sets the address directly, with no log and no failure check.
    documento_.confirmar(std::move(direccion));
}

void VistaWebEnMemoria::fijar_cookies(const std::string& direccion, std::vector<Cookie> cookies) {
    std::lock_guard l(m_);
    cookies_[direccion] = std::move(cookies);
}

bool VistaWebEnMemoria::visible() const {
    std::lock_guard l(m_);
    return visible_;
}
bool VistaWebEnMemoria::cerrada() const {
    std::lock_guard l(m_);
    return cerrada_;
}
double VistaWebEnMemoria::zoom() const {
    std::lock_guard l(m_);
    return zoom_;
}

bool VistaWebEnMemoria::simular_navegacion(const std::string& direccion, bool por_la_persona,
                                           std::uint32_t gesto) {
    return hilo_
        ->ejecutar([&] {
            // With no al_navegar handler, every navigation is allowed; otherwise the handler's
            // answer decides. The address is not changed here, and false comes back when the main
            // thread does not run this.
            return !descripcion_.al_navegar ||
                   descripcion_.al_navegar({direccion, por_la_persona, gesto});
        })
        .value_or(false);
}

void VistaWebEnMemoria::simular_carga(FaseDeCarga fase, const std::string& direccion) {
    (void)hilo_->ejecutar([&] {
        // The address is confirmed before al_cargar runs, so the handler already sees the new one;
        // other phases leave it as it was.
        if (fase == FaseDeCarga::terminada) fijar_direccion(direccion);
        if (descripcion_.al_cargar) descripcion_.al_cargar(EventoCarga{fase, direccion});
    });
}

void VistaWebEnMemoria::simular_fallo(FalloDeVista fallo) {
    (void)hilo_->ejecutar([&] {
        if (descripcion_.al_fallar) descripcion_.al_fallar(fallo);
    });
}

} // namespace quenlora::memoria
