#include "plataforma/memoria/aplicacion.hpp"

#include <algorithm>

#include "nucleo/argumentos.hpp"

namespace quenlora::memoria {

AplicacionEnMemoria::AplicacionEnMemoria(Carpetas carpetas, EstadosGestionados estados)
    : carpetas_(std::move(carpetas)), hilo_(std::make_shared<HiloPrincipal>()),
      estados_(std::move(estados)), bandeja_(hilo_),
      tiempo_(std::make_unique<TiempoDeEjecucion>(
          reloj_monotono_, [this](std::string_view hilo, std::string_view texto) {
              std::lock_guard l(m_);
              fallos_de_tareas_.push_back(std::string(hilo) + ": " + std::string(texto));
          })) {}

AplicacionEnMemoria::~AplicacionEnMemoria() {
    // Tasks may still ask the main thread for work: end them while it runs.
    tiempo_->cerrar();
    hilo_->detener();
}

std::vector<std::string> AplicacionEnMemoria::fallos_de_tareas() const {
    std::lock_guard l(m_);
    return fallos_de_tareas_;
}

std::shared_ptr<Ventana> AplicacionEnMemoria::ventana(std::string_view etiqueta) {
    return ventana_en_memoria(etiqueta);
}

std::shared_ptr<VentanaEnMemoria>
AplicacionEnMemoria::ventana_en_memoria(std::string_view etiqueta) {
    std::lock_guard l(m_);
    auto it = ventanas_.find(etiqueta);
    return it == ventanas_.end() ? nullptr : it->second;
}

std::shared_ptr<VistaWeb> AplicacionEnMemoria::vista(std::string_view etiqueta) {
    return vista_en_memoria(etiqueta);
}

std::shared_ptr<VistaWebEnMemoria>
AplicacionEnMemoria::vista_en_memoria(std::string_view etiqueta) {
    std::lock_guard l(m_);
    for (const auto& v : vistas_)
        if (v->etiqueta() == etiqueta) return v;
    return nullptr;
}

std::vector<std::shared_ptr<VistaWeb>> AplicacionEnMemoria::vistas() {
    std::lock_guard l(m_);
    return {vistas_.begin(), vistas_.end()};
}

std::expected<std::shared_ptr<Ventana>, std::string>
AplicacionEnMemoria::crear_ventana(DescripcionVentana descripcion) {
    return hilo_->ejecutar([&]() -> std::expected<std::shared_ptr<Ventana>, std::string> {
        if (auto f = fallos_.comprobar("crear_ventana"); !f) return std::unexpected(f.error());
        if (ventana_en_memoria(descripcion.etiqueta))
            return std::unexpected("ya existe una ventana " + descripcion.etiqueta);
        auto v = anadir_ventana(descripcion.etiqueta);
        if (auto vista = vista_en_memoria(descripcion.etiqueta))
            vista->fijar_direccion(descripcion.pagina);
        v->descripcion = std::move(descripcion);
        return std::shared_ptr<Ventana>(v);
    });
}

std::expected<std::shared_ptr<VistaWeb>, std::string>
AplicacionEnMemoria::crear_vista(Ventana& madre, DescripcionVista descripcion) {
    return hilo_->ejecutar([&]() -> std::expected<std::shared_ptr<VistaWeb>, std::string> {
        if (auto f = fallos_.comprobar("crear_vista"); !f) return std::unexpected(f.error());
        auto ventana = ventana_en_memoria(madre.etiqueta());
        if (!ventana) return std::unexpected(std::string("la ventana ya no existe"));
        if (vista_en_memoria(descripcion.etiqueta))
            return std::unexpected("ya existe una vista " + descripcion.etiqueta);
        auto vista =
            std::make_shared<VistaWebEnMemoria>(std::move(descripcion), ventana, hilo_,
                                                [this](const std::string& e) { olvidar_vista(e); });
        std::lock_guard l(m_);
        vistas_.push_back(vista);
        return std::shared_ptr<VistaWeb>(vista);
    });
}

std::shared_ptr<VentanaEnMemoria> AplicacionEnMemoria::anadir_ventana(const std::string& etiqueta) {
    auto ventana = std::make_shared<VentanaEnMemoria>(
        etiqueta, hilo_, [this](const std::string& e) { olvidar_ventana(e); });
    DescripcionVista d;
    d.etiqueta = etiqueta;
    auto vista = std::make_shared<VistaWebEnMemoria>(
        std::move(d), ventana, hilo_, [this](const std::string& e) { olvidar_vista(e); });
    std::lock_guard l(m_);
    ventanas_[etiqueta] = ventana;
    vistas_.push_back(vista);
    return ventana;
}

void AplicacionEnMemoria::olvidar_ventana(const std::string& etiqueta) {
    std::lock_guard l(m_);
    auto it = ventanas_.find(etiqueta);
    if (it == ventanas_.end()) return;
    Ventana* ventana = it->second.get();
    // Kept alive: the window may be inside one of its own operations.
    retiradas_.push_back(it->second);
    ventanas_.erase(it);
    // The window's web views go with it.
    std::erase_if(vistas_, [&](const std::shared_ptr<VistaWebEnMemoria>& v) {
        auto madre = v->ventana();
        if (madre && madre->get() != ventana) return false;
        vistas_retiradas_.push_back(v);
        return true;
    });
}

void AplicacionEnMemoria::olvidar_vista(const std::string& etiqueta) {
    std::lock_guard l(m_);
    std::erase_if(vistas_, [&](const auto& v) {
        if (v->etiqueta() != etiqueta) return false;
        vistas_retiradas_.push_back(v);
        return true;
    });
}

void AplicacionEnMemoria::repartir(std::vector<Emision>& lista, std::string_view evento,
                                   const Json& carga) {
    std::vector<std::function<void(const Json&)>> oyentes;
    {
        std::lock_guard l(m_);
        lista.push_back({std::nullopt, std::string(evento), carga});
        auto [desde, hasta] = oyentes_.equal_range(std::string(evento));
        for (auto it = desde; it != hasta; ++it)
            oyentes.push_back(it->second);
    }
    // Outside the lock: a listener may use the application.
    for (auto& o : oyentes)
        o(carga);
}

Aplicacion::Hecho AplicacionEnMemoria::emitir(std::string_view evento, const Json& carga) {
    if (auto f = fallos_.comprobar("emitir"); !f) return f;
    repartir(emisiones_, evento, carga);
    return {};
}

Aplicacion::Hecho AplicacionEnMemoria::emitir_a(std::string_view etiqueta, std::string_view evento,
                                                const Json& carga) {
    if (auto f = fallos_.comprobar("emitir"); !f) return f;
    std::lock_guard l(m_);
    emisiones_.push_back({std::string(etiqueta), std::string(evento), carga});
    return {};
}

void AplicacionEnMemoria::escuchar(std::string evento, std::function<void(const Json&)> oyente) {
    std::lock_guard l(m_);
    oyentes_.emplace(std::move(evento), std::move(oyente));
}

void AplicacionEnMemoria::anunciar(std::string_view evento, const Json& carga) {
    repartir(anuncios_, evento, carga);
}

void AplicacionEnMemoria::en_hilo_principal(std::move_only_function<void()> trabajo) {
    hilo_->publicar(std::move(trabajo));
}

void AplicacionEnMemoria::salir(int codigo) {
    std::lock_guard l(m_);
    salidas_.push_back(codigo);
    cv_salida_.notify_all();
}

void AplicacionEnMemoria::reiniciar() {
    std::lock_guard l(m_);
    ++reinicios_;
}

std::optional<Icono> AplicacionEnMemoria::icono_predeterminado() const {
    std::lock_guard l(m_);
    return icono_;
}

std::vector<Emision> AplicacionEnMemoria::emisiones() const {
    std::lock_guard l(m_);
    return emisiones_;
}

std::vector<Emision> AplicacionEnMemoria::anuncios() const {
    std::lock_guard l(m_);
    return anuncios_;
}

std::vector<int> AplicacionEnMemoria::salidas() const {
    std::lock_guard l(m_);
    return salidas_;
}

int AplicacionEnMemoria::esperar_salida() {
    std::unique_lock l(m_);
    cv_salida_.wait(l, [&] { return !salidas_.empty(); });
    return salidas_.front();
}

int AplicacionEnMemoria::reinicios() const {
    std::lock_guard l(m_);
    return reinicios_;
}

void AplicacionEnMemoria::fijar_icono(std::optional<Icono> icono) {
    std::lock_guard l(m_);
    icono_ = std::move(icono);
}

void AplicacionEnMemoria::fijar_cliente_http(std::optional<ClienteHttp> cliente) {
    std::lock_guard l(m_);
    cliente_http_ = std::move(cliente);
}

std::expected<ClienteHttp, std::string> AplicacionEnMemoria::cliente_http() {
    std::lock_guard l(m_);
    if (!cliente_http_) return std::unexpected(std::string("sin cliente HTTP en esta prueba"));
    return *cliente_http_;
}

void AplicacionEnMemoria::fijar_despachador(std::function<bool(Llamada&)> despachador) {
    std::lock_guard l(m_);
    despachador_ = std::move(despachador);
}

std::future<Resultado> AplicacionEnMemoria::invocar(const std::string& etiqueta,
                                                    const std::string& comando,
                                                    std::variant<Json, CargaBruta> argumentos) {
    auto promesa = std::make_shared<std::promise<Resultado>>();
    auto futuro = promesa->get_future();
    hilo_->publicar([this, etiqueta, comando, promesa,
                     argumentos = std::move(argumentos)]() mutable {
        Llamada llamada;
        llamada.comando = comando;
        llamada.argumentos = std::move(argumentos);
        llamada.aplicacion = this;
        llamada.vista = vista(etiqueta);
        llamada.respuesta = Respuesta([promesa](Resultado r) { promesa->set_value(std::move(r)); });
        std::function<bool(Llamada&)> despachador;
        {
            std::lock_guard l(m_);
            despachador = despachador_;
        }
        if (!despachador || !despachador(llamada))
            llamada.respuesta.rechazar(Json(argumentos::orden_desconocida(comando)));
    });
    return futuro;
}

} // namespace quenlora::memoria
