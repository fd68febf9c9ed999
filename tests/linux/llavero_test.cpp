// The Linux credential store against a real Secret Service (a GNOME Keyring daemon in a
// private D-Bus session, started by con_llavero.sh) and against none at all.

#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "acceso/apoyo_acceso.hpp"
#include "acceso/llavero.hpp"
#include "acceso/salida_pendiente.hpp"
#include "acceso/sesion.hpp"
#include "apoyo/esperas.hpp"
#include "apoyo/procesos.hpp"
#include "espacio/comandos_espacio.hpp"
#include "espacio/productos_estado.hpp"
#include "espacio/reentrada_de_productos.hpp"
#include "plataforma/linux/credenciales_libsecret.hpp"
#include "servicio_en_el_bus.hpp"

namespace quenlora {
namespace {

using escritorio::CredencialesLibsecret;

const std::string secreto = "refresco-ñ-7f3c9a-" + std::string(200, 'x');

// Whether any file under the test's home holds `texto` as it is.
bool algun_archivo_contiene(const std::string& texto) {
    const char* hogar = std::getenv("QUENLORA_HOGAR_DE_PRUEBA");
    if (hogar == nullptr) {
        ADD_FAILURE() << "sin QUENLORA_HOGAR_DE_PRUEBA: la prueba se lanza con con_llavero.sh";
        return true;
    }
    for (const auto& e : std::filesystem::recursive_directory_iterator(hogar)) {
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        std::stringstream contenido;
        contenido << f.rdbuf();
        if (contenido.str().find(texto) != std::string::npos) return true;
    }
    return false;
}

// The entry's value; a store failure fails the test.
std::optional<std::string> leido(Credenciales& llavero, std::string_view entrada) {
    auto r = leer_credencial(llavero, entrada, Desbloqueo::preguntando);
    EXPECT_TRUE(r) << r.error().texto;
    return r ? *r : std::nullopt;
}

void guardado(Credenciales& llavero, std::string_view entrada, std::string_view valor) {
    auto r = guardar_credencial(llavero, entrada, valor, Desbloqueo::preguntando);
    EXPECT_TRUE(r) << r.error().texto;
}

TEST(LlaveroReal, GuardaLeeYBorraLasEntradasDeLaApp) {
    CredencialesLibsecret llavero;
    EXPECT_EQ(leido(llavero, entrada_refresco), std::nullopt);

    guardado(llavero, entrada_refresco, "primero");
    guardado(llavero, entrada_refresco, secreto);
    guardado(llavero, entrada_bloqueo, "1");
    EXPECT_EQ(leido(llavero, entrada_refresco), secreto);
    EXPECT_EQ(leido(llavero, entrada_bloqueo), "1");
    // Another service's entry of the same name is another item.
    EXPECT_EQ(llavero.leer("otra.app", entrada_refresco, Desbloqueo::preguntando).value(),
              std::nullopt);

    // The keyring keeps its items encrypted on disk.
    EXPECT_FALSE(algun_archivo_contiene(secreto));

    EXPECT_TRUE(borrar_credencial(llavero, entrada_refresco, Desbloqueo::preguntando));
    EXPECT_TRUE(borrar_credencial(llavero, entrada_refresco, Desbloqueo::sin_preguntar));
    EXPECT_EQ(leido(llavero, entrada_refresco), std::nullopt);
    EXPECT_EQ(leido(llavero, entrada_bloqueo), "1");
}

TEST(LlaveroReal, UnValorConUnByteNuloSeRechazaSinCambiarElGuardado) {
    CredencialesLibsecret llavero;
    ASSERT_TRUE(
        llavero.guardar("com.quenlora.website", "prueba-nulo", "antes", Desbloqueo::preguntando));
    EXPECT_FALSE(llavero.guardar("com.quenlora.website", "prueba-nulo", std::string("a\0b", 3),
                                 Desbloqueo::preguntando));
    EXPECT_EQ(llavero.leer("com.quenlora.website", "prueba-nulo", Desbloqueo::preguntando).value(),
              "antes");
    EXPECT_TRUE(llavero.borrar("com.quenlora.website", "prueba-nulo", Desbloqueo::preguntando));
}

TEST(LlaveroSinServicio, CadaOperacionFallaComoErrorDelLlavero) {
    CredencialesLibsecret llavero;
    auto leido = leer_credencial(llavero, entrada_refresco, Desbloqueo::preguntando);
    auto guardado = guardar_credencial(llavero, entrada_refresco, secreto, Desbloqueo::preguntando);
    auto borrado = borrar_credencial(llavero, entrada_refresco, Desbloqueo::preguntando);
    // The description says the cause first, then libsecret's own words.
    const std::string causa = "llavero: " + std::string(sin_almacen) + ": ";
    for (const ErrorApp& e : {leido.error(), guardado.error(), borrado.error()}) {
        EXPECT_EQ(e.tipo, TipoError::interno);
        EXPECT_TRUE(e.texto.starts_with(causa)) << e.texto;
        EXPECT_GT(e.texto.size(), causa.size());
    }
    // Never a plain file in place of the store.
    EXPECT_FALSE(algun_archivo_contiene(secreto));
}

// The program's session commands on the real store, run after run in one configuration folder.
struct ProgramaSobreElLlavero {
    prueba::CarpetaTemporal carpeta;
    std::shared_ptr<CredencialesLibsecret> llavero = std::make_shared<CredencialesLibsecret>();
    // What the program's store goes to: the real one, or a wrapper of it.
    std::shared_ptr<Credenciales> destino = llavero;
    std::unique_ptr<memoria::AplicacionEnMemoria> app;

    // A new run of the program.
    void arrancar() {
        app = std::make_unique<memoria::AplicacionEnMemoria>(carpeta.carpetas(),
                                                             prueba::estados_de_acceso());
        app->anadir_ventana("main");
        app->fijar_despachador([](Llamada& ll) { return prueba::tabla_de_acceso().despachar(ll); });
        app->credenciales_en_memoria().reenviar_a(destino);
    }
    Resultado invocar(const std::string& comando) {
        return prueba::invocar(*app, comando, Json::object());
    }
    // "Entrar con Quenlora"; with no panel behind it, any answer but the store's comes late.
    Resultado entrar() {
        const Json textos = {{"titulo", "t"}, {"cuerpo", "c"}, {"error", "e"}};
        return prueba::invocar(*app, "login_quenlora", {{"textos", textos}});
    }
};

TEST(LlaveroSinServicio, UnaSalidaSinLlaveroSeDiceYElSiguienteArranqueNoReanudaNada) {
    ProgramaSobreElLlavero p;
    p.arrancar();
    const Tokens tokens{prueba::token_de_identidad_sin_firmar(prueba::afirmaciones_de_ana()),
                        "acceso-1", std::nullopt, 600};
    ASSERT_TRUE(guardar_tokens(*p.app, *p.app->estado<Sesion>(), tokens));
    const Resultado salida = p.invocar("cerrar_sesion");
    ASSERT_FALSE(salida);
    EXPECT_EQ(salida.error()["kind"], "interno");
    EXPECT_TRUE(
        salida.error()["message"].get<std::string>().starts_with("error interno: llavero: "))
        << salida.error();
    EXPECT_TRUE(hay_salida_pendiente(*p.app));

    // Neither locked nor an error: nobody is signed in.
    p.arrancar();
    EXPECT_EQ(p.invocar("sesion_actual"), Resultado(Json(nullptr)));

    // A sign-in says at once that no store answers (the interface knows the cause by these
    // words), before any browser opens.
    const Resultado entrada = p.entrar();
    ASSERT_FALSE(entrada);
    EXPECT_TRUE(entrada.error()["message"].get<std::string>().starts_with(
        "error interno: llavero: ningún almacén de secretos responde"))
        << entrada.error();
    EXPECT_TRUE(p.app->abridor_en_memoria().bitacora().operaciones().empty());
}

TEST(LlaveroReal, UnaSalidaPendienteBorraElTokenEnCuantoElLlaveroResponde) {
    ProgramaSobreElLlavero p;
    ASSERT_TRUE(guardar_credencial(*p.llavero, entrada_refresco, secreto, Desbloqueo::preguntando));
    p.arrancar();
    // As a sign-out left it while the store did not answer.
    ASSERT_TRUE(marcar_salida_pendiente(*p.app));
    p.arrancar();
    EXPECT_EQ(p.invocar("sesion_actual"), Resultado(Json(nullptr)));
    EXPECT_EQ(leido(*p.llavero, entrada_refresco), std::nullopt);
    EXPECT_FALSE(hay_salida_pendiente(*p.app));
}

// The real store, telling the test how each deletion through it ended once it has returned.
class LlaveroQueCuentaBorrados final : public Credenciales {
  public:
    std::expected<std::optional<std::string>, std::string>
    leer(std::string_view servicio, std::string_view entrada, Desbloqueo desbloqueo) override {
        return real_.leer(servicio, entrada, desbloqueo);
    }
    std::expected<void, std::string> guardar(std::string_view servicio, std::string_view entrada,
                                             std::string_view valor,
                                             Desbloqueo desbloqueo) override {
        return real_.guardar(servicio, entrada, valor, desbloqueo);
    }
    std::expected<void, std::string> comprobar_escritura(Desbloqueo desbloqueo) override {
        return real_.comprobar_escritura(desbloqueo);
    }
    std::expected<void, std::string> borrar(std::string_view servicio, std::string_view entrada,
                                            Desbloqueo desbloqueo) override {
        auto r = real_.borrar(servicio, entrada, desbloqueo);
        {
            std::lock_guard l(m_);
            hechos_.push_back(r.has_value());
        }
        cambio_.notify_all();
        return r;
    }

    // Whether each of the first `n` deletions went through, once they have returned.
    std::vector<bool> esperar_borrados(std::size_t n) {
        std::unique_lock l(m_);
        if (!cambio_.wait_for(l, prueba::limite, [&] { return hechos_.size() >= n; }))
            ADD_FAILURE() << "solo volvieron " << hechos_.size() << " borrados de " << n;
        return hechos_;
    }

  private:
    CredencialesLibsecret real_;
    std::mutex m_;
    std::condition_variable cambio_;
    std::vector<bool> hechos_;
};

// A run of the program on the real store with Ana signed in, its deletions counted.
std::shared_ptr<LlaveroQueCuentaBorrados> con_sesion_contando_borrados(ProgramaSobreElLlavero& p) {
    auto contado = std::make_shared<LlaveroQueCuentaBorrados>();
    p.destino = contado;
    p.arrancar();
    const Tokens tokens{prueba::token_de_identidad_sin_firmar(prueba::afirmaciones_de_ana()),
                        "acceso-1", secreto, 600};
    EXPECT_TRUE(guardar_tokens(*p.app, *p.app->estado<Sesion>(), tokens));
    return contado;
}

// The test's own connection to the session bus, apart from the one the store shares, to see
// who owns the Secret Service's name and to stop and start the keyring daemon behind it.
class ServicioDeSecretos {
  public:
    ServicioDeSecretos() : bus_(prueba::conexion_propia_al_bus_de_sesion()) {}
    ~ServicioDeSecretos() {
        if (bus_ != nullptr) g_object_unref(bus_);
    }
    ServicioDeSecretos(const ServicioDeSecretos&) = delete;
    ServicioDeSecretos& operator=(const ServicioDeSecretos&) = delete;

    // The process that owns the name now, if any.
    std::optional<pid_t> dueno() {
        if (bus_ == nullptr) return std::nullopt;
        GVariant* r = g_dbus_connection_call_sync(
            bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetConnectionUnixProcessID", g_variant_new("(s)", nombre), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (r == nullptr) return std::nullopt;
        guint32 pid = 0;
        g_variant_get(r, "(u)", &pid);
        g_variant_unref(r);
        return static_cast<pid_t>(pid);
    }

    // Locks the keyring "login", as a desktop does after a while or on demand. The test's bus
    // starts nothing, so no prompter can ever show the keyring's prompt to unlock it: the
    // daemon completes each prompt as dismissed, at once, as a person dismissing it would.
    void bloquear(const char* ruta = login) {
        ASSERT_NE(bus_, nullptr);
        const gchar* const coleccion[] = {ruta};
        GError* error = nullptr;
        GVariant* r = g_dbus_connection_call_sync(
            bus_, nombre, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
            g_variant_new("(@ao)", g_variant_new_objv(coleccion, 1)), G_VARIANT_TYPE("(aoo)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        ASSERT_NE(r, nullptr) << error->message;
        GVariant* bloqueadas = g_variant_get_child_value(r, 0);
        // Locked there and then, with no prompt of its own.
        EXPECT_EQ(g_variant_n_children(bloqueadas), 1u);
        g_variant_unref(bloqueadas);
        g_variant_unref(r);
    }

    // Kills the daemon at once, as a crash would, and waits until the bus has seen it go.
    void matar() {
        const auto pid = dueno();
        ASSERT_TRUE(pid) << "no hay servicio de secretos que parar";
        ASSERT_EQ(::kill(*pid, SIGKILL), 0);
        prueba::esperar_a([&] { return !dueno(); });
        // The session that carried the keyrings' password went with it.
        sesion_.clear();
    }

    // A new daemon, as con_llavero.sh starts it (the same password opens the same "login"
    // keyring); waits until it owns the name.
    void arrancar() {
        const auto salida = prueba::ejecutar(
            {"/bin/sh", "-c",
             "printf %s clave-de-prueba | gnome-keyring-daemon --unlock --components=secrets "
             "--daemonize >/dev/null 2>&1"},
            prueba::entorno_de_prueba({}, [](std::string_view) { return true; }));
        ASSERT_EQ(salida.codigo, 0) << salida.errores;
        prueba::esperar_a([&] { return dueno().has_value(); });
    }

    // A second keyring, unlocked, made as the keyring's own tools do it (with its password
    // given, so that no prompt is needed); answers its object path.
    std::string crear_coleccion(const char* etiqueta) {
        GVariant* propiedades =
            g_variant_new_parsed("{'org.freedesktop.Secret.Collection.Label': <%s>}", etiqueta);
        GVariant* r = llamar(
            "/org/freedesktop/secrets", "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
            "CreateWithMasterPassword", g_variant_new("(@a{sv}@(oayays))", propiedades, clave()),
            G_VARIANT_TYPE("(o)"));
        if (r == nullptr) return {};
        const gchar* ruta = nullptr;
        g_variant_get(r, "(&o)", &ruta);
        std::string texto = ruta;
        g_variant_unref(r);
        return texto;
    }

    // Makes the keyring at `ruta` the one new entries go to, as a person may choose.
    void fijar_predeterminada(const char* ruta) {
        GVariant* r = llamar("/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                             "SetAlias", g_variant_new("(so)", "default", ruta), nullptr);
        ASSERT_NE(r, nullptr);
        g_variant_unref(r);
    }

    // The person unlocks the keyring at `ruta` by typing its password.
    void desbloquear(const std::string& ruta) {
        GVariant* r = llamar("/org/freedesktop/secrets",
                             "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                             "UnlockWithMasterPassword",
                             g_variant_new("(o@(oayays))", ruta.c_str(), clave()), nullptr);
        ASSERT_NE(r, nullptr);
        g_variant_unref(r);
    }

    static constexpr const char* login = "/org/freedesktop/secrets/collection/login";

  private:
    GVariant* llamar(const char* ruta, const char* interfaz, const char* metodo,
                     GVariant* argumentos, const GVariantType* respuesta) {
        GError* error = nullptr;
        GVariant* r =
            g_dbus_connection_call_sync(bus_, nombre, ruta, interfaz, metodo, argumentos, respuesta,
                                        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (r == nullptr) {
            ADD_FAILURE() << metodo << ": " << error->message;
            g_error_free(error);
        }
        return r;
    }

    // The keyrings' password as the Secret Service carries a secret: in the clear, within a
    // "plain" session of this connection.
    GVariant* clave() {
        if (sesion_.empty()) {
            GVariant* r = llamar(
                "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
                g_variant_new("(s@v)", "plain", g_variant_new_variant(g_variant_new_string(""))),
                G_VARIANT_TYPE("(vo)"));
            if (r == nullptr) return nullptr;
            GVariant* salida = nullptr;
            const gchar* ruta = nullptr;
            g_variant_get(r, "(v&o)", &salida, &ruta);
            sesion_ = ruta;
            g_variant_unref(salida);
            g_variant_unref(r);
        }
        const std::string_view texto = "clave-de-prueba";
        return g_variant_new(
            "(o@ay@ays)", sesion_.c_str(), g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, texto.data(), texto.size(), 1),
            "text/plain");
    }

    static constexpr const char* nombre = "org.freedesktop.secrets";
    GDBusConnection* bus_ = nullptr;
    std::string sesion_;
};

// Counts the prompts that the keyring is asked to show (calls of a Secret Service prompt's
// "Prompt"), as a monitor of the test's bus sees them, whoever asks.
class AvisosDelLlavero {
  public:
    AvisosDelLlavero() : bus_(prueba::conexion_propia_al_bus_de_sesion()) {
        if (bus_ == nullptr) {
            ADD_FAILURE() << "sin bus de sesión";
            return;
        }
        const gchar* reglas[] = {
            "type='method_call',interface='org.freedesktop.Secret.Prompt',member='Prompt'",
            nullptr};
        GError* error = nullptr;
        GVariant* r = g_dbus_connection_call_sync(
            bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.Monitoring", "BecomeMonitor", g_variant_new("(^asu)", reglas, 0u),
            nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (r == nullptr) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
            return;
        }
        g_variant_unref(r);
        // Only now, so that the answer to the call above gets through; the test does nothing
        // with the keyring before this returns, so no prompt can come in between.
        filtro_ = g_dbus_connection_add_filter(bus_, &AvisosDelLlavero::mirar, this, nullptr);
    }
    ~AvisosDelLlavero() {
        if (bus_ == nullptr) return;
        if (filtro_ != 0) g_dbus_connection_remove_filter(bus_, filtro_);
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
    }
    AvisosDelLlavero(const AvisosDelLlavero&) = delete;
    AvisosDelLlavero& operator=(const AvisosDelLlavero&) = delete;

    int cuantos() const { return vistos_.load(); }

  private:
    static GDBusMessage* mirar(GDBusConnection*, GDBusMessage* mensaje, gboolean entrante,
                               gpointer datos) {
        auto* yo = static_cast<AvisosDelLlavero*>(datos);
        if (entrante &&
            g_dbus_message_get_message_type(mensaje) == G_DBUS_MESSAGE_TYPE_METHOD_CALL &&
            g_strcmp0(g_dbus_message_get_member(mensaje), "Prompt") == 0)
            ++yo->vistos_;
        // A monitor answers nothing: what it sees is only looked at.
        if (entrante) {
            g_object_unref(mensaje);
            return nullptr;
        }
        return mensaje;
    }

    GDBusConnection* bus_ = nullptr;
    guint filtro_ = 0;
    std::atomic<int> vistos_{0};
};

TEST(LlaveroQueVuelve, ElBorradoReintentadoLlegaAlServicioDeSecretosQueArrancaDespues) {
    ProgramaSobreElLlavero p;
    auto contado = con_sesion_contando_borrados(p);

    // The keyring daemon dies under the running program: the sign-out cannot delete.
    ServicioDeSecretos servicio;
    servicio.matar();
    const Resultado salida = p.invocar("cerrar_sesion");
    ASSERT_FALSE(salida);
    // The name's owner went away: that is what the description says first.
    EXPECT_TRUE(salida.error()["message"].get<std::string>().starts_with(
        "error interno: llavero: " + std::string(sin_almacen) + ": "))
        << salida.error();
    EXPECT_TRUE(hay_salida_pendiente(*p.app));
    EXPECT_EQ(contado->esperar_borrados(1), std::vector<bool>{false});

    // A new daemon takes the name while the program stays open; the next attempt reaches it.
    servicio.arrancar();
    p.app->tiempo_de_ejecucion().temporizadores().esperar_pendientes(1);
    p.app->reloj_monotono().avanzar(esperas_de_borrado[0]);
    ASSERT_EQ(contado->esperar_borrados(2), (std::vector<bool>{false, true}));
    EXPECT_EQ(leido(*p.llavero, entrada_refresco), std::nullopt);
    prueba::esperar_a([&] { return !hay_salida_pendiente(*p.app); });
}

TEST(LlaveroBloqueado, CadaOperacionDiceQueHayQueDesbloquearloYNoSeTomaPorVacio) {
    CredencialesLibsecret llavero;
    ASSERT_TRUE(guardar_credencial(llavero, entrada_refresco, secreto, Desbloqueo::preguntando));
    ServicioDeSecretos servicio;
    servicio.bloquear();

    // An entry that does not exist needs no unlocking: there is nothing to tell.
    EXPECT_EQ(llavero.leer("otra.app", entrada_refresco, Desbloqueo::preguntando).value(),
              std::nullopt);
    EXPECT_TRUE(llavero.borrar("otra.app", entrada_refresco, Desbloqueo::preguntando));

    // The prompt dismissed: the stored entry is not taken for a missing one, the deletion is
    // not taken for done, and the new entry is not written.
    const std::string causa = "llavero: " + std::string(almacen_cerrado) + ": ";
    auto lectura = leer_credencial(llavero, entrada_refresco, Desbloqueo::preguntando);
    const std::pair<std::string_view, std::expected<void, ErrorApp>> casos[] = {
        {"leer", lectura ? std::expected<void, ErrorApp>() : std::unexpected(lectura.error())},
        {"guardar", guardar_credencial(llavero, entrada_bloqueo, "1", Desbloqueo::preguntando)},
        {"borrar", borrar_credencial(llavero, entrada_refresco, Desbloqueo::preguntando)},
    };
    for (const auto& [caso, r] : casos) {
        ASSERT_FALSE(r) << caso;
        EXPECT_EQ(r.error().tipo, TipoError::interno) << caso;
        EXPECT_TRUE(r.error().texto.starts_with(causa)) << caso << ": " << r.error().texto;
        EXPECT_GT(r.error().texto.size(), causa.size()) << caso;
    }

    // The program's session commands say so, a sign-in before any browser opens.
    ProgramaSobreElLlavero p;
    p.arrancar();
    const std::string mensaje = "error interno: " + causa;
    for (const Resultado& r : {p.invocar("sesion_actual"), p.entrar()}) {
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error()["message"].get<std::string>().starts_with(mensaje)) << r.error();
    }
    EXPECT_TRUE(p.app->abridor_en_memoria().bitacora().operaciones().empty());

    // Unlocked (the same password opens the same keyring), everything is as it was.
    servicio.matar();
    servicio.arrancar();
    EXPECT_EQ(leido(llavero, entrada_refresco), secreto);
    EXPECT_EQ(leido(llavero, entrada_bloqueo), std::nullopt);
}

TEST(LlaveroBloqueadoSinNada, EntrarLoDiceAntesDeAbrirElNavegador) {
    ServicioDeSecretos servicio;
    servicio.bloquear();
    AvisosDelLlavero avisos;
    ProgramaSobreElLlavero p;
    p.arrancar();

    // Nothing of the program is stored, so reading finds nothing: where the token would go is
    // locked all the same, and the click's prompt to unlock it is dismissed (no prompter here).
    const Resultado r = p.entrar();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error()["kind"], "interno");
    EXPECT_EQ(r.error()["cause"], "almacen_cerrado");
    EXPECT_TRUE(r.error()["message"].get<std::string>().starts_with(
        "error interno: llavero: " + std::string(almacen_cerrado) + ": "))
        << r.error();
    EXPECT_TRUE(p.app->abridor_en_memoria().bitacora().operaciones().empty());
    prueba::esperar_a([&] { return avisos.cuantos() == 1; });

    // Once the person unlocks it, nothing stands in the way.
    servicio.desbloquear(ServicioDeSecretos::login);
    EXPECT_TRUE(p.llavero->comprobar_escritura(Desbloqueo::sin_preguntar));
}

TEST(LlaveroEnDosColecciones, UnaSalidaSoloSeDaPorHechaCuandoNoQuedaNingunaCopia) {
    ServicioDeSecretos servicio;
    const std::string otra = servicio.crear_coleccion("otra");
    ASSERT_FALSE(otra.empty());
    // A copy of the refresh token in another keyring, written while that one was the default.
    servicio.fijar_predeterminada(otra.c_str());
    CredencialesLibsecret llavero;
    ASSERT_TRUE(guardar_credencial(llavero, entrada_refresco, "copia", Desbloqueo::preguntando));
    servicio.fijar_predeterminada(ServicioDeSecretos::login);
    // Locked before the sign-in, which deletes only the copies it reaches without a prompt.
    servicio.bloquear(otra.c_str());

    ProgramaSobreElLlavero p;
    auto contado = con_sesion_contando_borrados(p);
    AvisosDelLlavero avisos;

    // The copy in the open keyring goes; the locked one stays, so the sign-out is not done,
    // and the person is told that the keyring is locked.
    const Resultado salida = p.invocar("cerrar_sesion");
    ASSERT_FALSE(salida);
    EXPECT_EQ(salida.error()["cause"], "almacen_cerrado");
    EXPECT_TRUE(hay_salida_pendiente(*p.app));
    EXPECT_EQ(contado->esperar_borrados(1), std::vector<bool>{false});
    // The click may prompt (dismissed here).
    prueba::esperar_a([&] { return avisos.cuantos() == 1; });

    // The retries go on while it stays locked, without a prompt: the next prompt seen is the
    // one of the person's next click.
    for (std::size_t i = 0; i < 2; ++i) {
        p.app->tiempo_de_ejecucion().temporizadores().esperar_pendientes(1);
        p.app->reloj_monotono().avanzar(esperas_de_borrado[i]);
        EXPECT_EQ(contado->esperar_borrados(2 + i), std::vector<bool>(2 + i, false));
    }
    EXPECT_FALSE(p.invocar("cerrar_sesion"));
    prueba::esperar_a([&] { return avisos.cuantos() >= 2; });
    EXPECT_EQ(avisos.cuantos(), 2);

    // The person unlocks the other keyring: the next retry deletes the last copy, and only
    // then is the sign-out done.
    servicio.desbloquear(otra);
    p.app->tiempo_de_ejecucion().temporizadores().esperar_pendientes(2);
    p.app->reloj_monotono().avanzar(esperas_de_borrado[0]);
    prueba::esperar_a([&] { return !hay_salida_pendiente(*p.app); });
    EXPECT_EQ(leido(*p.llavero, entrada_refresco), std::nullopt);
    EXPECT_EQ(avisos.cuantos(), 2);
}

// Writes the refresh token's entry into the keyring at `coleccion` as the program writes it,
// through a process of its own (this one's connection to the store stays as it was).
void guardar_copia(const std::string& coleccion, const std::string& valor) {
    const auto copia = prueba::ejecutar(
        {"/bin/sh", "-c",
         "printf %s " + valor + " | secret-tool store --label=copia --collection=" + coleccion +
             " xdg:schema com.quenlora.website.Credencial service com.quenlora.website account " +
             std::string(entrada_refresco)},
        prueba::entorno_de_prueba({}, [](std::string_view) { return true; }));
    ASSERT_EQ(copia.codigo, 0) << copia.errores;
}

// At login the keyring daemon loads every keyring but the one it unlocks from its file, locked,
// and then knows only a digest of each item's attributes. A copy of the session in such a
// keyring is still there: read where the session is written it is locked, not missing, and a
// sign-out is not done while it stays.
TEST(LlaveroEnDosColecciones, UnaCopiaEnUnLlaveroCargadoBloqueadoDeSuArchivoSigueContando) {
    ServicioDeSecretos servicio;
    const std::string otra = servicio.crear_coleccion("otra");
    ASSERT_FALSE(otra.empty());
    servicio.fijar_predeterminada(otra.c_str());
    guardar_copia(otra, "copia");
    // The next login: "login" is unlocked by its password, "otra" (still the default) is not.
    servicio.matar();
    servicio.arrancar();

    CredencialesLibsecret llavero;
    // What this process kept of the daemon that died fails once and is dropped.
    (void)llavero.leer(servicio_del_llavero, "ninguna", Desbloqueo::sin_preguntar);
    const auto lectura =
        llavero.leer(servicio_del_llavero, entrada_refresco, Desbloqueo::sin_preguntar);
    ASSERT_FALSE(lectura) << lectura->value_or("(ninguna)");
    EXPECT_EQ(lectura.error(),
              std::string(almacen_cerrado) + ": la entrada está en un llavero bloqueado");

    // The person makes "login" the default again and signs in there, then signs out.
    servicio.fijar_predeterminada(ServicioDeSecretos::login);
    ProgramaSobreElLlavero p;
    auto contado = con_sesion_contando_borrados(p);
    const Resultado salida = p.invocar("cerrar_sesion");
    ASSERT_FALSE(salida);
    EXPECT_EQ(salida.error()["cause"], "almacen_cerrado");
    EXPECT_TRUE(hay_salida_pendiente(*p.app));
    EXPECT_EQ(contado->esperar_borrados(1), std::vector<bool>{false});

    // Once "otra" is unlocked the next retry deletes the copy, and the sign-out is done.
    servicio.desbloquear(otra);
    const auto& temporizadores = p.app->tiempo_de_ejecucion().temporizadores();
    prueba::esperar_a([&] { return temporizadores.pendientes() >= 1; });
    p.app->reloj_monotono().avanzar(esperas_de_borrado[0]);
    prueba::esperar_a([&] { return !hay_salida_pendiente(*p.app); });
    servicio.fijar_predeterminada(otra.c_str());
    EXPECT_EQ(leido(llavero, entrada_refresco), std::nullopt);
    servicio.fijar_predeterminada(ServicioDeSecretos::login);
}

TEST(LlaveroEnDosColecciones, SeLeeDelLlaveroDondeSeEscribeYEscribirQuitaLasCopiasAbiertasDeOtros) {
    ServicioDeSecretos servicio;
    const std::string vieja = servicio.crear_coleccion("vieja");
    ASSERT_FALSE(vieja.empty());
    CredencialesLibsecret llavero;
    guardado(llavero, entrada_refresco, "nuevo");
    // An older copy left open in another keyring, as the program itself wrote it there when that
    // one was the default.
    guardar_copia(vieja, "viejo");

    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(leido(llavero, entrada_refresco), "nuevo") << i;

    // A write leaves no copy of another keyring that could be read without a prompt.
    guardado(llavero, entrada_refresco, "otro");
    EXPECT_EQ(leido(llavero, entrada_refresco), "otro");
    servicio.fijar_predeterminada(vieja.c_str());
    EXPECT_EQ(leido(llavero, entrada_refresco), std::nullopt);
    servicio.fijar_predeterminada(ServicioDeSecretos::login);
}

// The program with its workspace on the real store, the panel double as its web panel, and Ana
// signed in with a refresh token stored.
struct EspacioSobreElLlavero {
    prueba::CarpetaTemporal carpeta;
    prueba::AutoridadDePrueba autoridad;
    prueba::ServidorDePrueba panel{autoridad};
    TablaDeComandos tabla{filas_del_espacio()};
    std::unique_ptr<memoria::AplicacionEnMemoria> app;

    EspacioSobreElLlavero() {
        auto estados = prueba::estados_de_acceso();
        estados.gestionar(std::make_shared<Productos>());
        app =
            std::make_unique<memoria::AplicacionEnMemoria>(carpeta.carpetas(), std::move(estados));
        app->anadir_ventana("main");
        app->fijar_despachador([this](Llamada& ll) { return tabla.despachar(ll); });
        OpcionesClienteHttp op;
        op.raices_pem = autoridad.certificado_pem();
        op.entorno = [](std::string_view) { return std::optional<std::string>(); };
        app->fijar_cliente_http(ClienteHttp::crear(op).value());
        app->sistema_en_memoria().fijar_variable("QUENLORA_PANEL_URL", panel.origen());
        app->credenciales_en_memoria().reenviar_a(std::make_shared<CredencialesLibsecret>());
        app->estado<Productos>()->lista.con([](std::vector<Producto>& lista) {
            lista = {{"crm", "CRM", "https://crm.quenlora.example/", {}, {}}};
        });
    }
    Sesion& sesion() { return *app->estado<Sesion>(); }
    // A sign-in, then the access token runs out: the next thing that needs it renews.
    void entrar_con_token_caducado(const std::string& refresco) {
        const Tokens tokens{prueba::token_de_identidad_sin_firmar(prueba::afirmaciones_de_ana()),
                            "acceso-1", refresco, 600};
        ASSERT_TRUE(guardar_tokens(*app, sesion(), tokens));
        descartar_token_de_acceso(sesion(), "acceso-1");
    }
    Resultado lista(Json argumentos) {
        return prueba::invocar(*app, "productos_de_la_persona", std::move(argumentos));
    }
};

TEST(LlaveroSoloAlPulsar, LoQueVaPorSiSoloNuncaMuestraElAvisoDelLlaveroYElClicSi) {
    ServicioDeSecretos servicio;
    CredencialesLibsecret llavero;
    EspacioSobreElLlavero p;
    p.entrar_con_token_caducado("refresco-1");
    AvisosDelLlavero avisos;

    // The panel refuses the token in a renewal the list's retry made: the refused token and
    // then the whole session are deleted with no prompt.
    p.panel.responder("POST", "/api/oidc/token", prueba::con_estado(400));
    EXPECT_EQ(p.lista({{"automatica", true}}), prueba::rechazo(ErrorApp::unauthorized()));
    EXPECT_EQ(leido(llavero, entrada_refresco), std::nullopt);
    olvidar_sesion(*p.app);

    // Signed in again, then the keyring locks and the access token runs out.
    p.entrar_con_token_caducado("refresco-2");
    servicio.bloquear();
    const std::string causa = "error interno: llavero: " + std::string(almacen_cerrado) + ": ";
    auto por_el_llavero = [&](const Resultado& r) {
        return !r && r.error()["cause"] == "almacen_cerrado" &&
               r.error()["message"].get<std::string>().starts_with(causa);
    };
    // A page's bounce renews in the background: the locked keyring is told at once.
    auto reentrada =
        fuente_de_productos(*p.app).url_de_entrada("crm", "https://crm.quenlora.example/");
    ASSERT_FALSE(reentrada);
    EXPECT_EQ(reentrada.error().causa, Causa::almacen_cerrado);
    // Five retries of the product list by itself.
    for (int i = 0; i < 5; ++i) {
        const Resultado r = p.lista({{"automatica", true}});
        EXPECT_TRUE(por_el_llavero(r)) << i << ": " << (r ? r->dump() : r.error().dump());
    }

    // The person's click may bring the prompt (dismissed here): it is the first one seen.
    EXPECT_TRUE(por_el_llavero(p.lista(Json::object())));
    prueba::esperar_a([&] { return avisos.cuantos() >= 1; });
    EXPECT_EQ(avisos.cuantos(), 1);
    EXPECT_EQ(p.panel.peticiones().size(), 1u);
}

} // namespace
} // namespace quenlora
