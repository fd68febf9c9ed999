#include "plataforma/memoria/aplicacion.hpp"

#include "contexto/configuracion.hpp"
#include "nucleo/puente.hpp"

namespace quenlora::memoria {
namespace {

// One `HiloPrincipalEnMemoria` is shared by `p.hilo` and the tray double, so tray work is queued
// on the same main-thread double as everything else.
PartesDeLaPlataforma partes_en_memoria(Carpetas carpetas, AlFallarUnaTarea al_fallar,
                                       std::unique_ptr<Verificacion> verificacion) {
    auto hilo = std::make_shared<HiloPrincipalEnMemoria>();
    PartesDeLaPlataforma p;
    p.hilo = hilo;
    p.carpetas = std::move(carpetas);
    p.reloj = std::make_unique<RelojDePrueba>();
    p.reloj_monotono = std::make_unique<RelojMonotonoDePrueba>();
    p.al_fallar_una_tarea = std::move(al_fallar);
    p.bandeja = std::make_unique<BandejaEnMemoria>(hilo);
    p.portapapeles = std::make_unique<PortapapelesEnMemoria>();
    p.credenciales = std::make_unique<CredencialesEnMemoria>();
    p.verificacion =
        verificacion ? std::move(verificacion) : std::make_unique<VerificacionEnMemoria>();
    p.notificaciones = std::make_unique<NotificacionesEnMemoria>();
    p.abridor = std::make_unique<AbridorEnMemoria>();
    p.colas_de_impresion = std::make_unique<ColasDeImpresionEnMemoria>();
    p.puertos_serie = std::make_unique<PuertosSerieEnMemoria>();
    p.sistema = std::make_unique<SistemaEnMemoria>();
    return p;
}

} // namespace

AplicacionEnMemoria::AplicacionEnMemoria(Carpetas carpetas, EstadosGestionados estados,
                                         std::unique_ptr<Verificacion> verificacion)
    : Aplicacion(partes_en_memoria(
                     std::move(carpetas),
                     // No task runs before the double is built.
                     [this](std::string_view hilo, std::string_view texto) {
                         // Each failure is stored as "hilo: texto": hilo "red" with texto
                         // "agotado" gives "red: agotado". The lock is taken because the test may
                         // read these while tasks still report.
                         std::lock_guard l(m_);
                         fallos_de_tareas_.push_back(std::string(hilo) + ": " + std::string(texto));
                     },
                     std::move(verificacion)),
                 std::move(estados)) {}

AplicacionEnMemoria::~AplicacionEnMemoria() {
    // Tasks may still ask the main thread for work: end them while it runs.
    tiempo_de_ejecucion().cerrar();
    // This runs in the destructor body, while `m_` and `fallos_de_tareas_` still exist, because a
    // task failing during shutdown writes to them through the callback given in the constructor.
    hilo_principal().detener();
}

std::shared_ptr<VentanaEnMemoria>
AplicacionEnMemoria::ventana_en_memoria(std::string_view etiqueta) {
    // The static cast relies on this class registering only `VentanaEnMemoria` windows; a null
    // result stays null.
    return std::static_pointer_cast<VentanaEnMemoria>(ventana(etiqueta));
}

std::shared_ptr<VistaWebEnMemoria>
AplicacionEnMemoria::vista_en_memoria(std::string_view etiqueta) {
    return std::static_pointer_cast<VistaWebEnMemoria>(vista(etiqueta));
}

// Builds a window and a view with the same label; the view starts at `direccion`. Both removal
// callbacks go to `retirar`, and the window is registered before its view.
std::shared_ptr<VentanaEnMemoria> AplicacionEnMemoria::nueva_ventana(const std::string& etiqueta,
                                                                     std::string direccion) {
    auto ventana = std::make_shared<VentanaEnMemoria>(etiqueta, partes().hilo,
                                                      [this](const Ventana& v) { retirar(v); });
    DescripcionVista d;
    d.etiqueta = etiqueta;
    d.direccion = std::move(direccion);
    auto vista = std::make_shared<VistaWebEnMemoria>(std::move(d), ventana, partes().hilo,
                                                     [this](const VistaWeb& v) { retirar(v); });
    registrar(std::shared_ptr<Ventana>(ventana));
    registrar(std::shared_ptr<VistaWeb>(vista));
    return ventana;
}

std::shared_ptr<VentanaEnMemoria> AplicacionEnMemoria::anadir_ventana(const std::string& etiqueta) {
    // A window added this way opens at the configured main window's address.
    return nueva_ventana(etiqueta, std::string(configuracion::ventana_principal.url));
}

std::expected<std::shared_ptr<Ventana>, std::string>
AplicacionEnMemoria::abrir_ventana(DescripcionVentana descripcion) {
    // A test can make window creation fail under the name "crear_ventana"; nothing is built or
    // registered then. The view's address joins the internal origin and the page with a "/", so
    // page "ajustes.html" gives the origin followed by "/ajustes.html".
    if (auto f = fallos_.comprobar("crear_ventana"); !f) return std::unexpected(f.error());
    auto v = nueva_ventana(descripcion.etiqueta,
                           std::string(configuracion::origen_interno) + "/" + descripcion.pagina);
    // `nueva_ventana` took only the label and page; the full description is kept on the window
    // afterwards.
    v->descripcion = std::move(descripcion);
    return v;
}

std::expected<std::shared_ptr<VistaWeb>, std::string>
AplicacionEnMemoria::abrir_vista(const std::shared_ptr<Ventana>& madre,
                                 DescripcionVista descripcion) {
    if (auto f = fallos_.comprobar("crear_vista"); !f) return std::unexpected(f.error());
    // The parent window is used as given; it is not checked against the registry.
    auto vista = std::make_shared<VistaWebEnMemoria>(std::move(descripcion), madre, partes().hilo,
                                                     [this](const VistaWeb& v) { retirar(v); });
    registrar(std::shared_ptr<VistaWeb>(vista));
    return vista;
}

Aplicacion::Hecho AplicacionEnMemoria::entregar(const std::optional<std::string>& destino,
                                                std::string_view evento, const Json& carga) {
    // An injected "emitir" failure returns before recording, so a failed emission leaves no entry.
    if (auto f = fallos_.comprobar("emitir"); !f) return f;
    std::lock_guard l(m_);
    emisiones_.push_back({destino, std::string(evento), carga});
    return {};
}

void AplicacionEnMemoria::al_anunciar(std::string_view evento, const Json& carga) {
    std::lock_guard l(m_);
    // Announcements go to their own list with no destination, apart from `emisiones_`.
    anuncios_.push_back({std::nullopt, std::string(evento), carga});
}

void AplicacionEnMemoria::terminar_bucle(int codigo) {
    std::lock_guard l(m_);
    // Records the exit code instead of leaving; the notification wakes `esperar_salida`.
    salidas_.push_back(codigo);
    cv_salida_.notify_all();
}

void AplicacionEnMemoria::reiniciar_programa() {
    std::lock_guard l(m_);
    ++reinicios_;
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
    // Blocks until some exit is recorded, then returns the first code even if later ones arrived.
    cv_salida_.wait(l, [&] { return !salidas_.empty(); });
    return salidas_.front();
}

int AplicacionEnMemoria::reinicios() const {
    std::lock_guard l(m_);
    return reinicios_;
}

std::vector<std::string> AplicacionEnMemoria::fallos_de_tareas() const {
    std::lock_guard l(m_);
    return fallos_de_tareas_;
}

void AplicacionEnMemoria::fijar_cliente_http(std::optional<ClienteHttp> cliente) {
    std::lock_guard l(m_);
    cliente_http_ = std::move(cliente);
}

std::expected<ClienteHttp, std::string> AplicacionEnMemoria::cliente_http() {
    std::lock_guard l(m_);
    // Until `fijar_cliente_http` gives a client, every request fails with this text; the stored
    // client is returned by value.
    if (!cliente_http_) return std::unexpected(std::string("sin cliente HTTP en esta prueba"));
    return *cliente_http_;
}

std::future<Resultado> AplicacionEnMemoria::invocar(const std::string& etiqueta,
                                                    const std::string& comando, Json argumentos) {
    // Wraps the command as the JSON message {"comando", "argumentos"} and takes the same path as a
    // raw message.
    return enviar_mensaje(etiqueta,
                          Json{{"comando", comando}, {"argumentos", std::move(argumentos)}}.dump());
}

std::future<Resultado> AplicacionEnMemoria::enviar_mensaje(const std::string& etiqueta,
                                                           std::string mensaje) {
    auto promesa = std::make_shared<std::promise<Resultado>>();
    auto futuro = promesa->get_future();
    // The promise is shared so the move-only answer callback can keep it alive. Because a
    // `Respuesta` dropped unanswered rejects the call, the future always gets a value.
    Respuesta respuesta([promesa](Resultado r) { promesa->set_value(std::move(r)); });
    auto v = vista(etiqueta);
    // An unknown label is rejected at once, on the calling thread, without touching the main
    // thread.
    if (!v) {
        respuesta.rechazar(Json("no hay vista " + etiqueta));
        return futuro;
    }
    // The bridge runs as a main-thread task, so the future is ready only after that task has run
    // and the call is answered.
    en_hilo_principal([this, v = std::move(v), mensaje = std::move(mensaje),
                       respuesta = std::move(respuesta)]() mutable {
        puente::recibir(*this, std::move(v), mensaje, std::move(respuesta));
    });
    return futuro;
}

// The platform's parts as this double built them.

RelojMonotonoDePrueba& AplicacionEnMemoria::reloj_monotono() {
    // These static casts hold because `partes_en_memoria` built exactly these types.
    return static_cast<RelojMonotonoDePrueba&>(*partes().reloj_monotono);
}
RelojDePrueba& AplicacionEnMemoria::reloj_de_pared() {
    return static_cast<RelojDePrueba&>(*partes().reloj);
}
HiloPrincipalEnMemoria& AplicacionEnMemoria::hilo_principal() {
    return static_cast<HiloPrincipalEnMemoria&>(Aplicacion::hilo_principal());
}
BandejaEnMemoria& AplicacionEnMemoria::bandeja_en_memoria() {
    return static_cast<BandejaEnMemoria&>(bandeja());
}
PortapapelesEnMemoria& AplicacionEnMemoria::portapapeles_en_memoria() {
    return static_cast<PortapapelesEnMemoria&>(portapapeles());
}
CredencialesEnMemoria& AplicacionEnMemoria::credenciales_en_memoria() {
    return static_cast<CredencialesEnMemoria&>(credenciales());
}
VerificacionEnMemoria& AplicacionEnMemoria::verificacion_en_memoria() {
    // Only the verifier needs a checked cast, since it alone may have been supplied from outside.
    auto* doble = dynamic_cast<VerificacionEnMemoria*>(&verificacion());
    if (doble == nullptr) std::abort(); // the test gave a verifier of its own
    return *doble;
}
NotificacionesEnMemoria& AplicacionEnMemoria::notificaciones_en_memoria() {
    return static_cast<NotificacionesEnMemoria&>(notificaciones());
}
AbridorEnMemoria& AplicacionEnMemoria::abridor_en_memoria() {
    return static_cast<AbridorEnMemoria&>(abridor());
}
ColasDeImpresionEnMemoria& AplicacionEnMemoria::colas_en_memoria() {
    return static_cast<ColasDeImpresionEnMemoria&>(colas_de_impresion());
}
PuertosSerieEnMemoria& AplicacionEnMemoria::puertos_en_memoria() {
    return static_cast<PuertosSerieEnMemoria&>(puertos_serie());
}
SistemaEnMemoria& AplicacionEnMemoria::sistema_en_memoria() {
    return static_cast<SistemaEnMemoria&>(sistema());
}

} // namespace quenlora::memoria
