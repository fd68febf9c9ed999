/*
 * Implements the in-memory service doubles a test drives: tray, clipboard, credential store,
 * verifier, notifications, opener, print queues, serial ports and system facts. Each double keeps
 * its state behind a mutex and records what the program asked of it, and the test reads that
 * record back through accessors that return copies. Failures come either from a Fallos table keyed
 * by operation name or from optional failure values the test sets. Once given a real service
 * through reenviar_a, the credential, print-queue and serial-port doubles forward each call to it,
 * past their own state and failures.
 */
#include "plataforma/memoria/servicios.hpp"

namespace quenlora::memoria {

std::expected<void, std::string> BandejaEnMemoria::crear(DescripcionBandeja descripcion) {
    // A failing "crear" keeps any earlier description.
    if (auto f = fallos_.comprobar("crear"); !f) return f;
    std::lock_guard l(m_);
    creada_ = std::move(descripcion);
    return {};
}

std::optional<DescripcionBandeja> BandejaEnMemoria::creada() const {
    std::lock_guard l(m_);
    return creada_;
}

void BandejaEnMemoria::elegir(const std::string& id) {
    // Takes a copy, so the callback runs without m_ held. With no tray created or no callback set,
    // the choice is ignored.
    auto d = creada();
    if (!d || !d->al_elegir) return;
    (void)hilo_->ejecutar([&] { d->al_elegir(id); });
}

void BandejaEnMemoria::evento_icono(const EventoIcono& evento) {
    auto d = creada();
    if (!d || !d->al_evento_icono) return;
    (void)hilo_->ejecutar([&] { d->al_evento_icono(evento); });
}

std::uint32_t PortapapelesEnMemoria::numero_de_secuencia() {
    std::lock_guard l(m_);
    return secuencia_;
}

std::expected<std::string, FalloPortapapeles> PortapapelesEnMemoria::leer_texto() {
    std::lock_guard l(m_);
    // Counted before the failure check, so failed reads count too.
    ++lecturas_;
    if (fallo_lectura_) return std::unexpected(*fallo_lectura_);
    std::string leido = texto_;
    // Another program copies while this read waits for the owner's answer.
    if (durante_la_lectura_) {
        texto_ = std::move(*durante_la_lectura_);
        durante_la_lectura_.reset();
        ++secuencia_;
    }
    return leido;
}

std::expected<void, FalloPortapapeles> PortapapelesEnMemoria::escribir_texto(std::string_view texto,
                                                                             const Ventana* dueno) {
    std::lock_guard l(m_);
    // A failed write changes neither text nor sequence and records no owner.
    if (fallo_escritura_) return std::unexpected(*fallo_escritura_);
    texto_ = texto;
    ++secuencia_;
    // Records the writing window's label, or an empty string when no window is given.
    duenos_.push_back(dueno ? dueno->etiqueta() : "");
    return {};
}

// Unlike escribir_texto, this changes text and sequence without recording an owner.
void PortapapelesEnMemoria::poner(std::string texto) {
    std::lock_guard l(m_);
    texto_ = std::move(texto);
    ++secuencia_;
}

void PortapapelesEnMemoria::poner_durante_la_lectura(std::string texto) {
    std::lock_guard l(m_);
    durante_la_lectura_ = std::move(texto);
}

// Passing nullopt makes reads succeed again.
void PortapapelesEnMemoria::fallar_lectura(std::optional<FalloPortapapeles> fallo) {
    std::lock_guard l(m_);
    fallo_lectura_ = fallo;
}

void PortapapelesEnMemoria::fallar_escritura(std::optional<FalloPortapapeles> fallo) {
    std::lock_guard l(m_);
    fallo_escritura_ = fallo;
}

std::string PortapapelesEnMemoria::texto() const {
    std::lock_guard l(m_);
    return texto_;
}

int PortapapelesEnMemoria::lecturas() const {
    std::lock_guard l(m_);
    return lecturas_;
}

std::vector<std::string> PortapapelesEnMemoria::duenos() const {
    std::lock_guard l(m_);
    return duenos_;
}

void CredencialesEnMemoria::anotar(std::string operacion, Desbloqueo desbloqueo) {
    std::lock_guard l(m_);
    // Every call is logged first, whether it then fails or is forwarded.
    desbloqueos_.emplace_back(std::move(operacion), desbloqueo);
}

// Expects m_ held by the caller. A locked store refuses sin_preguntar without counting a prompt.
// Other modes count a prompt and then either fail, keeping the lock, or unlock for every later
// call. With bloquear(true), a first read of an existing entry gives avisos 1 and unlocks, and a
// second read prompts no more.
std::expected<void, std::string> CredencialesEnMemoria::abrir(Desbloqueo desbloqueo,
                                                              bool hace_falta) {
    if (!bloqueado_ || !hace_falta) return {};
    if (desbloqueo == Desbloqueo::sin_preguntar)
        return std::unexpected(std::string(almacen_cerrado) +
                               ": la entrada está en un llavero bloqueado");
    ++avisos_;
    if (!se_desbloquea_)
        return std::unexpected(std::string(almacen_cerrado) +
                               ": se cerró el aviso para desbloquear el llavero");
    bloqueado_ = false;
    return {};
}

std::expected<std::optional<std::string>, std::string>
CredencialesEnMemoria::leer(std::string_view servicio, std::string_view entrada,
                            Desbloqueo desbloqueo) {
    anotar("leer", desbloqueo);
    {
        std::lock_guard l(m_);
        ++lecturas_;
    }
    // With a real store set, the read skips this double's failures and entries but stays counted
    // and logged.
    if (auto real = reenvio()) return real->leer(servicio, entrada, desbloqueo);
    if (auto f = fallos_.comprobar("leer"); !f) return std::unexpected(f.error());
    std::lock_guard l(m_);
    auto it = entradas_.find({std::string(servicio), std::string(entrada)});
    // An entry that does not exist needs no unlocking.
    if (auto r = abrir(desbloqueo, it != entradas_.end()); !r) return std::unexpected(r.error());
    // A missing entry gives an empty value, even with the store locked.
    if (it == entradas_.end()) return std::optional<std::string>{};
    return std::optional<std::string>(it->second);
}

std::expected<void, std::string> CredencialesEnMemoria::guardar(std::string_view servicio,
                                                                std::string_view entrada,
                                                                std::string_view valor,
                                                                Desbloqueo desbloqueo) {
    anotar("guardar", desbloqueo);
    if (auto real = reenvio()) return real->guardar(servicio, entrada, valor, desbloqueo);
    if (auto f = fallos_.comprobar("guardar"); !f) return f;
    std::lock_guard l(m_);
    // Saving always needs an unlocked store, whether the entry exists or not.
    if (auto r = abrir(desbloqueo, true); !r) return r;
    entradas_[{std::string(servicio), std::string(entrada)}] = std::string(valor);
    return {};
}

std::expected<void, std::string> CredencialesEnMemoria::borrar(std::string_view servicio,
                                                               std::string_view entrada,
                                                               Desbloqueo desbloqueo) {
    anotar("borrar", desbloqueo);
    if (auto real = reenvio()) return real->borrar(servicio, entrada, desbloqueo);
    if (auto f = fallos_.comprobar("borrar"); !f) return f;
    std::lock_guard l(m_);
    auto it = entradas_.find({std::string(servicio), std::string(entrada)});
    // Deleting a missing entry skips the unlock and succeeds.
    if (auto r = abrir(desbloqueo, it != entradas_.end()); !r) return r;
    if (it != entradas_.end()) entradas_.erase(it);
    return {};
}

std::expected<void, std::string> CredencialesEnMemoria::comprobar_escritura(Desbloqueo desbloqueo) {
    anotar("comprobar_escritura", desbloqueo);
    if (auto real = reenvio()) return real->comprobar_escritura(desbloqueo);
    if (auto f = fallos_.comprobar("comprobar_escritura"); !f) return f;
    std::lock_guard l(m_);
    // Checks only the failure table and the lock; no entry is touched.
    return abrir(desbloqueo, true);
}

// Locks the store again. The flag decides whether the next prompt unlocks it.
void CredencialesEnMemoria::bloquear(bool se_desbloquea) {
    std::lock_guard l(m_);
    bloqueado_ = true;
    se_desbloquea_ = se_desbloquea;
}

bool CredencialesEnMemoria::bloqueado() const {
    std::lock_guard l(m_);
    return bloqueado_;
}

int CredencialesEnMemoria::avisos() const {
    std::lock_guard l(m_);
    return avisos_;
}

std::vector<std::pair<std::string, Desbloqueo>> CredencialesEnMemoria::desbloqueos() const {
    std::lock_guard l(m_);
    return desbloqueos_;
}

int CredencialesEnMemoria::lecturas() const {
    std::lock_guard l(m_);
    return lecturas_;
}

void CredencialesEnMemoria::reenviar_a(std::shared_ptr<Credenciales> real) {
    std::lock_guard l(m_);
    real_ = std::move(real);
}

std::shared_ptr<Credenciales> CredencialesEnMemoria::reenvio() const {
    std::lock_guard l(m_);
    return real_;
}

std::map<std::pair<std::string, std::string>, std::string> CredencialesEnMemoria::entradas() const {
    std::lock_guard l(m_);
    return entradas_;
}

Disponibilidad VerificacionEnMemoria::disponible() {
    std::lock_guard l(m_);
    ++comprobaciones_;
    // A failing check answers Desconocida whatever availability is set, and it is still counted.
    if (fallar_) return Disponibilidad::Desconocida;
    return disponible_ ? Disponibilidad::Disponible : Disponibilidad::Ausente;
}

void VerificacionEnMemoria::fallar_comprobaciones(bool fallar) {
    std::lock_guard l(m_);
    fallar_ = fallar;
}

ResultadoVerificacion VerificacionEnMemoria::verificar(const Ventana* ventana,
                                                       std::string_view mensaje) {
    std::unique_lock l(m_);
    // Without a verifier nothing is shown to the person.
    if (!disponible_) return ResultadoVerificacion::NoDisponible;
    peticiones_.emplace_back(std::string(mensaje), ventana ? ventana->etiqueta() : "");
    ++abiertas_;
    // The wait releases m_, so retener, soltar and fijar can run meanwhile. The answer is read
    // after waking, so a fijar between retener and soltar changes what waiting callers get.
    cambios_.wait(l, [&] { return !retenidas_; });
    --abiertas_;
    return respuesta_;
}

void VerificacionEnMemoria::retener() {
    std::lock_guard l(m_);
    // Needs no notify: it only makes later callers wait.
    retenidas_ = true;
}

void VerificacionEnMemoria::soltar() {
    std::lock_guard l(m_);
    retenidas_ = false;
    cambios_.notify_all();
}

std::size_t VerificacionEnMemoria::abiertas() const {
    std::lock_guard l(m_);
    return abiertas_;
}

void VerificacionEnMemoria::fijar(bool disponible, ResultadoVerificacion respuesta) {
    std::lock_guard l(m_);
    disponible_ = disponible;
    respuesta_ = respuesta;
}

std::vector<std::pair<std::string, std::string>> VerificacionEnMemoria::peticiones() const {
    std::lock_guard l(m_);
    return peticiones_;
}

int VerificacionEnMemoria::comprobaciones() const {
    std::lock_guard l(m_);
    return comprobaciones_;
}

std::expected<void, std::string> NotificacionesEnMemoria::mostrar(std::string_view titulo,
                                                                  std::string_view cuerpo) {
    {
        std::lock_guard l(m_);
        // Recorded before the failure check, so failed notifications are listed too.
        mostradas_.emplace_back(std::string(titulo), std::string(cuerpo));
    }
    return fallos_.comprobar("mostrar");
}

std::vector<std::pair<std::string, std::string>> NotificacionesEnMemoria::mostradas() const {
    std::lock_guard l(m_);
    return mostradas_;
}

std::expected<void, std::string> AbridorEnMemoria::hacer(std::string nombre,
                                                         const std::string& argumento) {
    // Logged even when the operation then fails, as for instance "abrir_archivo /tmp/a.txt".
    // Failures are keyed by operation name.
    bitacora_.anotar(nombre + " " + argumento);
    return fallos_.comprobar(nombre);
}

std::expected<void, std::string> AbridorEnMemoria::abrir_direccion(const std::string& direccion) {
    return hacer("abrir_direccion", direccion);
}

std::expected<void, std::string>
AbridorEnMemoria::mostrar_en_carpeta(const std::filesystem::path& ruta) {
    return hacer("mostrar_en_carpeta", ruta.string());
}

std::expected<void, std::string>
AbridorEnMemoria::abrir_archivo(const std::filesystem::path& ruta) {
    return hacer("abrir_archivo", ruta.string());
}

std::optional<std::string> AbridorEnMemoria::tipo_de_contenido(const std::filesystem::path& ruta) {
    {
        std::lock_guard l(m_);
        // A type set with fijar_tipo wins. Otherwise an existing file is reported as generic
        // bytes, and a missing path, or one whose existence check errs, gives nullopt.
        if (auto it = tipos_.find(ruta); it != tipos_.end()) return it->second;
    }
    std::error_code ec;
    if (!std::filesystem::exists(ruta, ec)) return std::nullopt;
    return "application/octet-stream";
}

void AbridorEnMemoria::fijar_tipo(const std::filesystem::path& ruta, std::string tipo) {
    std::lock_guard l(m_);
    tipos_[ruta] = std::move(tipo);
}

std::expected<std::vector<std::string>, FalloDeColas> ColasDeImpresionEnMemoria::listar() {
    // With a real service set, listing skips this double's failures and queues.
    if (auto real = reenvio()) return real->listar();
    std::lock_guard l(m_);
    if (fallo_listado_) return std::unexpected(*fallo_listado_);
    return colas_;
}

std::expected<void, FalloDeTrabajo>
ColasDeImpresionEnMemoria::imprimir_en_bruto(std::string_view cola, std::string_view documento,
                                             std::string_view bytes) {
    if (auto real = reenvio()) return real->imprimir_en_bruto(cola, documento, bytes);
    std::lock_guard l(m_);
    // A failed job is not recorded.
    if (fallo_trabajo_) return std::unexpected(*fallo_trabajo_);
    trabajos_.push_back({std::string(cola), std::string(documento), std::string(bytes)});
    return {};
}

void ColasDeImpresionEnMemoria::fijar_colas(std::vector<std::string> colas) {
    std::lock_guard l(m_);
    colas_ = std::move(colas);
}

void ColasDeImpresionEnMemoria::fallar_listado(std::optional<std::string> texto,
                                               bool sin_servicio) {
    std::lock_guard l(m_);
    // nullopt clears the failure. sin_servicio matters only when a text is given.
    fallo_listado_.reset();
    if (texto) fallo_listado_ = FalloDeColas{sin_servicio, std::move(*texto)};
}

void ColasDeImpresionEnMemoria::fallar_trabajo(std::optional<FalloDeTrabajo> fallo) {
    std::lock_guard l(m_);
    fallo_trabajo_ = std::move(fallo);
}

void ColasDeImpresionEnMemoria::reenviar_a(std::shared_ptr<ColasDeImpresion> real) {
    std::lock_guard l(m_);
    real_ = std::move(real);
}

std::shared_ptr<ColasDeImpresion> ColasDeImpresionEnMemoria::reenvio() const {
    std::lock_guard l(m_);
    return real_;
}

std::vector<TrabajoDeImpresion> ColasDeImpresionEnMemoria::trabajos() const {
    std::lock_guard l(m_);
    return trabajos_;
}

std::expected<std::vector<std::string>, std::string> PuertosSerieEnMemoria::listar() {
    // With a real service set, listing skips this double's failures and ports.
    if (auto real = reenvio()) return real->listar();
    std::lock_guard l(m_);
    if (fallo_listado_) return std::unexpected(*fallo_listado_);
    return puertos_;
}

std::expected<void, FalloDePuerto> PuertosSerieEnMemoria::escribir(std::string_view puerto,
                                                                   std::string_view bytes) {
    if (auto real = reenvio()) return real->escribir(puerto, bytes);
    std::lock_guard l(m_);
    // A failed write is not recorded.
    if (fallo_escritura_) return std::unexpected(*fallo_escritura_);
    escrituras_.emplace_back(std::string(puerto), std::string(bytes));
    return {};
}

void PuertosSerieEnMemoria::fijar_puertos(std::vector<std::string> puertos) {
    std::lock_guard l(m_);
    puertos_ = std::move(puertos);
}

void PuertosSerieEnMemoria::fallar_listado(std::optional<std::string> texto) {
    std::lock_guard l(m_);
    // nullopt makes listing succeed again.
    fallo_listado_ = std::move(texto);
}

void PuertosSerieEnMemoria::fallar_escritura(std::optional<FalloDePuerto> fallo) {
    std::lock_guard l(m_);
    fallo_escritura_ = std::move(fallo);
}

std::vector<std::pair<std::string, std::string>> PuertosSerieEnMemoria::escrituras() const {
    std::lock_guard l(m_);
    return escrituras_;
}

void PuertosSerieEnMemoria::reenviar_a(std::shared_ptr<PuertosSerie> real) {
    std::lock_guard l(m_);
    real_ = std::move(real);
}

std::shared_ptr<PuertosSerie> PuertosSerieEnMemoria::reenvio() const {
    std::lock_guard l(m_);
    return real_;
}

DatosDelSistema SistemaEnMemoria::datos() const {
    std::lock_guard l(m_);
    return datos_;
}
std::vector<std::string> SistemaEnMemoria::idiomas_preferidos() const {
    std::lock_guard l(m_);
    return idiomas_;
}
std::optional<std::uint32_t> SistemaEnMemoria::numero_de_compilacion() const {
    std::lock_guard l(m_);
    return compilacion_;
}
std::optional<std::filesystem::path> SistemaEnMemoria::carpeta_de_descargas() const {
    std::lock_guard l(m_);
    return descargas_;
}
std::vector<std::string> SistemaEnMemoria::argumentos_del_proceso() const {
    std::lock_guard l(m_);
    return argumentos_;
}
std::optional<std::filesystem::path> SistemaEnMemoria::ruta_del_programa() const {
    std::lock_guard l(m_);
    return programa_;
}
// nullopt leaves the program path unknown to callers.
void SistemaEnMemoria::fijar_programa(std::optional<std::filesystem::path> programa) {
    std::lock_guard l(m_);
    programa_ = std::move(programa);
}
std::string SistemaEnMemoria::directorio_de_trabajo() const {
    std::lock_guard l(m_);
    return directorio_;
}
std::optional<std::string> SistemaEnMemoria::variable_de_entorno(std::string_view nombre) const {
    std::lock_guard l(m_);
    if (auto it = entorno_.find(nombre); it != entorno_.end()) return it->second;
    return std::nullopt;
}

void SistemaEnMemoria::fijar_datos(DatosDelSistema datos) {
    std::lock_guard l(m_);
    datos_ = std::move(datos);
}
void SistemaEnMemoria::fijar_idiomas(std::vector<std::string> idiomas) {
    std::lock_guard l(m_);
    idiomas_ = std::move(idiomas);
}
void SistemaEnMemoria::fijar_compilacion(std::optional<std::uint32_t> compilacion) {
    std::lock_guard l(m_);
    compilacion_ = compilacion;
}
void SistemaEnMemoria::fijar_descargas(std::optional<std::filesystem::path> carpeta) {
    std::lock_guard l(m_);
    descargas_ = std::move(carpeta);
}
void SistemaEnMemoria::fijar_argumentos(std::vector<std::string> argumentos) {
    std::lock_guard l(m_);
    argumentos_ = std::move(argumentos);
}
void SistemaEnMemoria::fijar_variable(std::string nombre, std::optional<std::string> valor) {
    std::lock_guard l(m_);
    // nullopt removes the variable, so later lookups give nullopt. Removing a name that is not set
    // does nothing.
    if (valor)
        entorno_[std::move(nombre)] = std::move(*valor);
    else
        entorno_.erase(nombre);
}

} // namespace quenlora::memoria
