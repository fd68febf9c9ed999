// The Linux credential store against a real Secret Service (a GNOME Keyring daemon in a
// private D-Bus session, started by con_llavero.sh) and against none at all.

#include <signal.h>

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
    auto r = leer_credencial(llavero, entrada);
    EXPECT_TRUE(r) << r.error().texto;
    return r ? *r : std::nullopt;
}

void guardado(Credenciales& llavero, std::string_view entrada, std::string_view valor) {
    auto r = guardar_credencial(llavero, entrada, valor);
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
    EXPECT_EQ(llavero.leer("otra.app", entrada_refresco).value(), std::nullopt);

    // The keyring keeps its items encrypted on disk.
    EXPECT_FALSE(algun_archivo_contiene(secreto));

    EXPECT_TRUE(borrar_credencial(llavero, entrada_refresco));
    EXPECT_TRUE(borrar_credencial(llavero, entrada_refresco));
    EXPECT_EQ(leido(llavero, entrada_refresco), std::nullopt);
    EXPECT_EQ(leido(llavero, entrada_bloqueo), "1");
}

TEST(LlaveroReal, UnValorConUnByteNuloSeRechazaSinCambiarElGuardado) {
    CredencialesLibsecret llavero;
    ASSERT_TRUE(llavero.guardar("com.quenlora.website", "prueba-nulo", "antes"));
    EXPECT_FALSE(llavero.guardar("com.quenlora.website", "prueba-nulo", std::string("a\0b", 3)));
    EXPECT_EQ(llavero.leer("com.quenlora.website", "prueba-nulo").value(), "antes");
    EXPECT_TRUE(llavero.borrar("com.quenlora.website", "prueba-nulo"));
}

TEST(LlaveroSinServicio, CadaOperacionFallaComoErrorDelLlavero) {
    CredencialesLibsecret llavero;
    auto leido = leer_credencial(llavero, entrada_refresco);
    auto guardado = guardar_credencial(llavero, entrada_refresco, secreto);
    auto borrado = borrar_credencial(llavero, entrada_refresco);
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
    ASSERT_TRUE(guardar_credencial(*p.llavero, entrada_refresco, secreto));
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
    std::expected<std::optional<std::string>, std::string> leer(std::string_view servicio,
                                                                std::string_view entrada) override {
        return real_.leer(servicio, entrada);
    }
    std::expected<void, std::string> guardar(std::string_view servicio, std::string_view entrada,
                                             std::string_view valor) override {
        return real_.guardar(servicio, entrada, valor);
    }
    std::expected<void, std::string> borrar(std::string_view servicio,
                                            std::string_view entrada) override {
        auto r = real_.borrar(servicio, entrada);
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
    void bloquear() {
        ASSERT_NE(bus_, nullptr);
        const gchar* const coleccion[] = {"/org/freedesktop/secrets/collection/login"};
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

  private:
    static constexpr const char* nombre = "org.freedesktop.secrets";
    GDBusConnection* bus_ = nullptr;
};

TEST(LlaveroQueVuelve, ElBorradoReintentadoLlegaAlServicioDeSecretosQueArrancaDespues) {
    ProgramaSobreElLlavero p;
    auto contado = std::make_shared<LlaveroQueCuentaBorrados>();
    p.destino = contado;
    p.arrancar();
    const Tokens tokens{prueba::token_de_identidad_sin_firmar(prueba::afirmaciones_de_ana()),
                        "acceso-1", secreto, 600};
    ASSERT_TRUE(guardar_tokens(*p.app, *p.app->estado<Sesion>(), tokens));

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
    ASSERT_TRUE(guardar_credencial(llavero, entrada_refresco, secreto));
    ServicioDeSecretos servicio;
    servicio.bloquear();

    // An entry that does not exist needs no unlocking: there is nothing to tell.
    EXPECT_EQ(llavero.leer("otra.app", entrada_refresco).value(), std::nullopt);
    EXPECT_TRUE(llavero.borrar("otra.app", entrada_refresco));

    // The prompt dismissed: the stored entry is not taken for a missing one, the deletion is
    // not taken for done, and the new entry is not written.
    const std::string causa = "llavero: " + std::string(almacen_cerrado) + ": ";
    auto lectura = leer_credencial(llavero, entrada_refresco);
    const std::pair<std::string_view, std::expected<void, ErrorApp>> casos[] = {
        {"leer", lectura ? std::expected<void, ErrorApp>() : std::unexpected(lectura.error())},
        {"guardar", guardar_credencial(llavero, entrada_bloqueo, "1")},
        {"borrar", borrar_credencial(llavero, entrada_refresco)},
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

} // namespace
} // namespace quenlora
