/*
 * Starts the program on GTK in three calls that must come in order: construir_contexto fills the
 * folders and icon, construir claims the single instance before opening the display and then
 * builds the application, and ejecutar, valid only after construir returned lista, runs the main
 * loop. A later start's command line reaches the claim's callback and is posted to the main
 * thread's queue, which hands it to the application. A requested restart replaces the process
 * image.
 */
#include "plataforma/linux/shell_gtk.hpp"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include "contexto/configuracion.hpp"
#include "plataforma/linux/diagnostico.hpp"

namespace quenlora::escritorio {
namespace {

constexpr std::string_view clave_del_icono = "/marca/favicon-32.png";

} // namespace

std::expected<Icono, std::string> icono_de_la_tabla(const recursos::Tabla& tabla) {
    auto png = recursos::obtener(tabla, clave_del_icono);
    if (!png)
        return std::unexpected("no hay " + std::string(clave_del_icono) +
                               " legible en los recursos de la interfaz");
    GdkPixbufLoader* cargador = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    // Whichever step fails first fills error, so at most one GError is ever set here.
    if (!gdk_pixbuf_loader_write(cargador, reinterpret_cast<const guchar*>(png->data()),
                                 png->size(), &error))
        gdk_pixbuf_loader_close(cargador, nullptr); // the write's error is the one to tell
    else
        gdk_pixbuf_loader_close(cargador, &error);
    // The loader owns the pixbuf it returns, so imagen is not released here; releasing cargador at
    // the end drops it.
    GdkPixbuf* imagen = error == nullptr ? gdk_pixbuf_loader_get_pixbuf(cargador) : nullptr;
    std::expected<Icono, std::string> icono;
    if (error != nullptr) {
        icono = std::unexpected(std::string(error->message));
        g_error_free(error);
    } else if (imagen == nullptr) {
        icono = std::unexpected(std::string("la imagen está vacía"));
    } else if (gdk_pixbuf_get_bits_per_sample(imagen) != 8) {
        icono = std::unexpected(std::string("la imagen no tiene 8 bits por muestra"));
    } else {
        // Gives every image a fourth channel, opaque when the source had none, in a new pixbuf
        // that is released after the copy.
        GdkPixbuf* con_alfa = gdk_pixbuf_add_alpha(imagen, FALSE, 0, 0, 0);
        Icono i;
        i.ancho = static_cast<std::uint32_t>(gdk_pixbuf_get_width(con_alfa));
        i.alto = static_cast<std::uint32_t>(gdk_pixbuf_get_height(con_alfa));
        const int paso = gdk_pixbuf_get_rowstride(con_alfa);
        const guchar* pixeles = gdk_pixbuf_read_pixels(con_alfa);
        // Rows are copied one by one because the rowstride may pad each row: a 32-pixel row always
        // adds 128 bytes, so a 32 x 32 icon ends as 4096.
        for (std::uint32_t fila = 0; fila < i.alto; ++fila) {
            const guchar* inicio = pixeles + static_cast<std::ptrdiff_t>(fila) * paso;
            i.rgba.insert(i.rgba.end(), inicio, inicio + std::size_t{i.ancho} * 4);
        }
        g_object_unref(con_alfa);
        icono = std::move(i);
    }
    g_object_unref(cargador);
    return icono;
}

ShellGtk::ShellGtk(OpcionesDelShell opciones) : opciones_(std::move(opciones)) {}

ShellGtk::~ShellGtk() {
    app_.reset();
    instancia_.reset();
}

// Fails only without a resource table; a missing or unreadable icon is logged and left empty.
std::expected<void, std::string> ShellGtk::construir_contexto() {
    if (opciones_.tabla == nullptr)
        return std::unexpected(std::string("no hay tabla de recursos de la interfaz"));
    carpetas_ = configuracion::carpetas_de_la_app(opciones_.entorno);
    // Without an icon the windows take the desktop's default; start-up goes on.
    if (auto icono = icono_de_la_tabla(*opciones_.tabla))
        icono_ = std::move(*icono);
    else
        anotar_diagnostico(G_LOG_LEVEL_WARNING,
                           "failed to load the default window icon from the application icon "
                           "resource: " +
                               icono.error());
    return {};
}

std::expected<Construccion, std::string> ShellGtk::construir(Montaje montaje) {
    montaje_ = std::move(montaje);
    // The queue of the main thread exists before the display: a later start may arrive at
    // once, and its command line waits there for the main loop.
    hilo_ = std::make_shared<HiloPrincipalGtk>();
    instancia_ = std::make_unique<InstanciaUnicaLinux>(opciones_.entorno);
    auto turno = instancia_->reclamar(
        std::string(configuracion::identificador), opciones_.argumentos, opciones_.directorio,
        [this, hilo = hilo_](std::vector<std::string> argumentos, std::string directorio) {
            // The callback only posts; the posted task runs on the main thread and drops the
            // command line when there is no application yet or no handler was mounted.
            hilo->publicar([this, argumentos = std::move(argumentos),
                            directorio = std::move(directorio)]() mutable {
                if (app_ && montaje_->segunda_instancia)
                    montaje_->segunda_instancia(*app_, std::move(argumentos),
                                                std::move(directorio));
            });
        });
    if (!turno) return std::unexpected(turno.error());
    // The command line went to the running instance; this process opens no display and builds
    // nothing more.
    if (*turno == Turno::entregada) return Construccion::segunda_instancia;

    // Names the windows for the desktop (their class matches the installed desktop entry).
    static std::once_flag nombrada;
    // Set once per process, even if construir runs again.
    std::call_once(nombrada, [] {
        g_set_prgname(std::string(configuracion::identificador).c_str());
        g_set_application_name(std::string(configuracion::nombre_producto).c_str());
    });
    // GTK is given no arguments to parse; the command line reaches the application only through
    // the options.
    if (!gtk_init_check(nullptr, nullptr))
        return std::unexpected(std::string("no se puede abrir la pantalla"));
    OpcionesDeAplicacion o;
    o.tabla = opciones_.tabla;
    o.carpetas = carpetas_;
    o.entorno = opciones_.entorno;
    o.argumentos = opciones_.argumentos;
    o.directorio = opciones_.directorio;
    o.programa = opciones_.programa;
    o.icono = icono_;
    o.despachar = montaje_->despachar;
    // The pixbuf wraps icono_'s bytes without copying and with no free callback, so icono_ must
    // stay unchanged while GTK keeps it; the stride ancho * 4 matches the packed rows.
    if (icono_) {
        GdkPixbuf* imagen = gdk_pixbuf_new_from_data(
            icono_->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icono_->ancho),
            static_cast<int>(icono_->alto), static_cast<int>(icono_->ancho * 4), nullptr, nullptr);
        gtk_window_set_default_icon(imagen);
        g_object_unref(imagen);
    }
    app_ = std::make_unique<AplicacionGtk>(std::move(o), std::move(montaje_->estados), hilo_);
    return Construccion::lista;
}

// Order: the main window, then the mounted set-up step, then the blocking main loop; failing to
// create the main window ends the call before the loop.
std::expected<int, std::string> ShellGtk::ejecutar() {
    auto principal = app_->crear_ventana_principal();
    if (!principal) return std::unexpected(principal.error());
    if (montaje_->preparar) montaje_->preparar(*app_);
    const int codigo = app_->ejecutar_bucle();
    if (!app_->reinicio_pedido()) return codigo;

    // A restart becomes the program at its start path with the same command line, in this
    // process: after an installed update that path holds the new program, while
    // "/proc/self/exe" would still name the old image. The socket and the lock go first so
    // that the new image claims them afresh.
    instancia_->soltar();
    // argv points into opciones_.argumentos, which lives until execv replaces the image; its first
    // entry is the original program path, not programa.
    std::vector<char*> argv;
    for (auto& a : opciones_.argumentos)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Flushes every C stdio stream, whose buffered output the new image would never write.
    std::fflush(nullptr);
    const std::string programa =
        opciones_.programa ? opciones_.programa->string() : std::string("/proc/self/exe");
    ::execv(programa.c_str(), argv.data());
    // execv returns only on failure; the loop's exit code is then returned as if no restart had
    // been asked.
    std::cerr << "no se pudo reiniciar Quenlora: " << std::strerror(errno) << '\n';
    return codigo;
}

} // namespace quenlora::escritorio
