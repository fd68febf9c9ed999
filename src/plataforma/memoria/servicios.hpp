#pragma once
// Doubles of the platform services. Each keeps what it was given, answers what the test set,
// and fails when told to.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/abridor.hpp"
#include "plataforma/bandeja.hpp"
#include "plataforma/credenciales.hpp"
#include "plataforma/impresoras.hpp"
#include "plataforma/memoria/apoyo.hpp"
#include "plataforma/memoria/hilo_principal.hpp"
#include "plataforma/notificaciones.hpp"
#include "plataforma/portapapeles.hpp"
#include "plataforma/puertos_serie.hpp"
#include "plataforma/sistema.hpp"
#include "plataforma/ventana.hpp"
#include "plataforma/verificacion.hpp"

namespace quenlora::memoria {

// Fails "crear" when told to. The test plays the person's clicks with `elegir` and
// `evento_icono`, which run the handlers on the main thread.
class BandejaEnMemoria final : public Bandeja {
  public:
    explicit BandejaEnMemoria(std::shared_ptr<HiloPrincipal> hilo) : hilo_(std::move(hilo)) {}
    std::expected<void, std::string> crear(DescripcionBandeja descripcion) override;

    Fallos& fallos() { return fallos_; }
    // The tray as it was built; none when it was not.
    std::optional<DescripcionBandeja> creada() const;
    void elegir(const std::string& id);
    void evento_icono(const EventoIcono& evento);

  private:
    std::shared_ptr<HiloPrincipal> hilo_;
    Fallos fallos_;
    mutable std::mutex m_;
    std::optional<DescripcionBandeja> creada_;
};

class PortapapelesEnMemoria final : public Portapapeles {
  public:
    std::uint32_t numero_de_secuencia() override;
    std::expected<std::string, FalloPortapapeles> leer_texto() override;
    std::expected<void, FalloPortapapeles> escribir_texto(std::string_view texto,
                                                          const Ventana* dueno) override;

    // What another program put on the clipboard; changes the sequence number.
    void poner(std::string texto);
    // `texto` is put while the next read waits: that read answers what was there before.
    void poner_durante_la_lectura(std::string texto);
    void fallar_lectura(std::optional<FalloPortapapeles> fallo);
    void fallar_escritura(std::optional<FalloPortapapeles> fallo);
    std::string texto() const;
    int lecturas() const;
    // Labels of the owner windows of each write ("" when none).
    std::vector<std::string> duenos() const;

  private:
    mutable std::mutex m_;
    std::string texto_;
    std::uint32_t secuencia_ = 1;
    int lecturas_ = 0;
    std::optional<FalloPortapapeles> fallo_lectura_, fallo_escritura_;
    std::optional<std::string> durante_la_lectura_;
    std::vector<std::string> duenos_;
};

// Entries keyed by (service, entry). Fails "leer", "guardar", "borrar" or "comprobar_escritura"
// when told to. Locked (`bloquear`), it behaves as a locked keyring does: an entry that exists,
// and any write, needs unlocking; without `preguntando` the call fails at once with
// `almacen_cerrado`, with it the store's prompt is shown (counted) and unlocks the store only
// when the test said the person would unlock it.
class CredencialesEnMemoria final : public Credenciales {
  public:
    std::expected<std::optional<std::string>, std::string>
    leer(std::string_view servicio, std::string_view entrada, Desbloqueo desbloqueo) override;
    std::expected<void, std::string> guardar(std::string_view servicio, std::string_view entrada,
                                             std::string_view valor,
                                             Desbloqueo desbloqueo) override;
    std::expected<void, std::string> borrar(std::string_view servicio, std::string_view entrada,
                                            Desbloqueo desbloqueo) override;
    std::expected<void, std::string> comprobar_escritura(Desbloqueo desbloqueo) override;
    Fallos& fallos() { return fallos_; }
    // Locks the store; `se_desbloquea`: whether the person unlocks it at the next prompt
    // (else they dismiss it).
    void bloquear(bool se_desbloquea = false);
    bool bloqueado() const;
    // How many prompts to unlock the store were shown.
    int avisos() const;
    // Each call, with whether it allowed the store's prompt, in call order.
    std::vector<std::pair<std::string, Desbloqueo>> desbloqueos() const;
    std::map<std::pair<std::string, std::string>, std::string> entradas() const;
    // How many entries were read, failed reads included.
    int lecturas() const;
    // Hands every call to `real` from now on, so that a test runs the program on a real store.
    void reenviar_a(std::shared_ptr<Credenciales> real);

  private:
    std::shared_ptr<Credenciales> reenvio() const;
    void anotar(std::string operacion, Desbloqueo desbloqueo);
    // When `hace_falta` and the store is locked, unlocks it through the prompt if allowed, or
    // fails as the locked store does. Under `m_`.
    std::expected<void, std::string> abrir(Desbloqueo desbloqueo, bool hace_falta);

    Fallos fallos_;
    mutable std::mutex m_;
    std::shared_ptr<Credenciales> real_;
    std::map<std::pair<std::string, std::string>, std::string> entradas_;
    int lecturas_ = 0;
    bool bloqueado_ = false;
    bool se_desbloquea_ = false;
    int avisos_ = 0;
    std::vector<std::pair<std::string, Desbloqueo>> desbloqueos_;
};

// Answers what the test set; keeps each prompt's message and parent window label.
class VerificacionEnMemoria final : public Verificacion {
  public:
    Disponibilidad disponible() override;
    ResultadoVerificacion verificar(const Ventana* ventana, std::string_view mensaje) override;

    void fijar(bool disponible, ResultadoVerificacion respuesta);
    // While set, every availability check fails (answers `Desconocida`).
    void fallar_comprobaciones(bool fallar);
    // While held, each prompt stays open, as before a person who has not answered yet, until
    // `soltar` lets them all answer.
    void retener();
    void soltar();
    // How many prompts are open now.
    std::size_t abiertas() const;
    std::vector<std::pair<std::string, std::string>> peticiones() const;
    int comprobaciones() const;

  private:
    mutable std::mutex m_;
    mutable std::condition_variable cambios_;
    bool retenidas_ = false;
    std::size_t abiertas_ = 0;
    bool disponible_ = true;
    bool fallar_ = false;
    ResultadoVerificacion respuesta_ = ResultadoVerificacion::Verificada;
    std::vector<std::pair<std::string, std::string>> peticiones_;
    int comprobaciones_ = 0;
};

// Fails "mostrar" when told to; keeps (title, body) of each notification shown or tried.
class NotificacionesEnMemoria final : public Notificaciones {
  public:
    std::expected<void, std::string> mostrar(std::string_view titulo,
                                             std::string_view cuerpo) override;
    Fallos& fallos() { return fallos_; }
    std::vector<std::pair<std::string, std::string>> mostradas() const;

  private:
    Fallos fallos_;
    mutable std::mutex m_;
    std::vector<std::pair<std::string, std::string>> mostradas_;
};

// Logs "abrir_direccion URL", "mostrar_en_carpeta PATH", "abrir_archivo PATH"; each fails by
// its name when told to.
class AbridorEnMemoria final : public Abridor {
  public:
    std::expected<void, std::string> abrir_direccion(const std::string& direccion) override;
    std::expected<void, std::string> mostrar_en_carpeta(const std::filesystem::path& ruta) override;
    std::expected<void, std::string> abrir_archivo(const std::filesystem::path& ruta) override;
    // The type set for the path, else "application/octet-stream" for a file that exists.
    std::optional<std::string> tipo_de_contenido(const std::filesystem::path& ruta) override;
    void fijar_tipo(const std::filesystem::path& ruta, std::string tipo);
    Bitacora& bitacora() { return bitacora_; }
    Fallos& fallos() { return fallos_; }

  private:
    std::expected<void, std::string> hacer(std::string nombre, const std::string& argumento);
    Bitacora bitacora_;
    Fallos fallos_;
    std::mutex m_;
    std::map<std::filesystem::path, std::string> tipos_;
};

struct TrabajoDeImpresion {
    std::string cola;
    std::string documento;
    std::string bytes;
};

class ColasDeImpresionEnMemoria final : public ColasDeImpresion {
  public:
    std::expected<std::vector<std::string>, FalloDeColas> listar() override;
    std::expected<void, FalloDeTrabajo> imprimir_en_bruto(std::string_view cola,
                                                          std::string_view documento,
                                                          std::string_view bytes) override;
    void fijar_colas(std::vector<std::string> colas);
    // A listing that fails with `texto`; with `sin_servicio`, as a print service that does not
    // answer.
    void fallar_listado(std::optional<std::string> texto, bool sin_servicio = false);
    void fallar_trabajo(std::optional<FalloDeTrabajo> fallo);
    std::vector<TrabajoDeImpresion> trabajos() const;
    // Hands every call to `real` from now on, so that a test drives a real print server
    // through the program's commands.
    void reenviar_a(std::shared_ptr<ColasDeImpresion> real);

  private:
    std::shared_ptr<ColasDeImpresion> reenvio() const;

    mutable std::mutex m_;
    std::shared_ptr<ColasDeImpresion> real_;
    std::vector<std::string> colas_;
    std::optional<FalloDeColas> fallo_listado_;
    std::optional<FalloDeTrabajo> fallo_trabajo_;
    std::vector<TrabajoDeImpresion> trabajos_;
};

class PuertosSerieEnMemoria final : public PuertosSerie {
  public:
    std::expected<std::vector<std::string>, std::string> listar() override;
    std::expected<void, FalloDePuerto> escribir(std::string_view puerto,
                                                std::string_view bytes) override;
    void fijar_puertos(std::vector<std::string> puertos);
    void fallar_listado(std::optional<std::string> texto);
    void fallar_escritura(std::optional<FalloDePuerto> fallo);
    // (port, bytes) of each write that succeeded.
    std::vector<std::pair<std::string, std::string>> escrituras() const;
    // Hands every call to `real` from now on, so that a test drives a real serial line through
    // the program's commands.
    void reenviar_a(std::shared_ptr<PuertosSerie> real);

  private:
    std::shared_ptr<PuertosSerie> reenvio() const;

    mutable std::mutex m_;
    std::shared_ptr<PuertosSerie> real_;
    std::vector<std::string> puertos_;
    std::optional<std::string> fallo_listado_;
    std::optional<FalloDePuerto> fallo_escritura_;
    std::vector<std::pair<std::string, std::string>> escrituras_;
};

// Answers the facts the test put in its public fields.
class SistemaEnMemoria final : public Sistema {
  public:
    DatosDelSistema datos() const override;
    std::vector<std::string> idiomas_preferidos() const override;
    std::optional<std::uint32_t> numero_de_compilacion() const override;
    std::optional<std::filesystem::path> carpeta_de_descargas() const override;
    std::vector<std::string> argumentos_del_proceso() const override;
    std::string directorio_de_trabajo() const override;
    std::optional<std::filesystem::path> ruta_del_programa() const override;
    std::optional<std::string> variable_de_entorno(std::string_view nombre) const override;

    void fijar_datos(DatosDelSistema datos);
    void fijar_idiomas(std::vector<std::string> idiomas);
    void fijar_compilacion(std::optional<std::uint32_t> compilacion);
    void fijar_descargas(std::optional<std::filesystem::path> carpeta);
    void fijar_argumentos(std::vector<std::string> argumentos);
    void fijar_programa(std::optional<std::filesystem::path> programa);
    void fijar_variable(std::string nombre, std::optional<std::string> valor);

  private:
    mutable std::mutex m_;
    DatosDelSistema datos_{"linux", "unix", "", ""};
    std::vector<std::string> idiomas_;
    std::optional<std::filesystem::path> programa_;
    std::optional<std::uint32_t> compilacion_;
    std::optional<std::filesystem::path> descargas_;
    std::vector<std::string> argumentos_{"quenlora"};
    std::string directorio_ = "/";
    std::map<std::string, std::string, std::less<>> entorno_;
};

} // namespace quenlora::memoria
