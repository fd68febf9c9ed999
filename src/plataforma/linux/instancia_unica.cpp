/*
 * Keeps one instance per user and identifier. The first start holds an flock on a lock file in a
 * private runtime folder and listens on a Unix socket beside it. A later start connects, sends its
 * arguments and working folder as a length-prefixed message, and waits for a one-byte receipt. A
 * background thread of the first instance polls the listener, a stop signal and every half-read
 * connection, then hands each complete message to the arrival callback. Peers of another user are
 * refused on both sides.
 */
#include "plataforma/linux/instancia_unica.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/archivo.hpp"

namespace quenlora::escritorio {
namespace {

// Every message starts with these four bytes, followed by the body length as a big-endian u32. The
// body holds an argument count, each argument as its length and bytes, then the folder as its
// length and bytes.
constexpr std::string_view firma = "QLR1";
// A body longer than 1 << 20 = 1048576 bytes is refused by the listener before it waits for the
// rest.
constexpr std::uint32_t tamano_maximo = 1u << 20;
constexpr std::uint32_t argumentos_maximos = 4096;
// How long a later start waits for its receipt.
constexpr int segundos_de_entrega = 5;
// Connections read side by side; past this many, the oldest is dropped.
constexpr std::size_t conexiones_a_la_vez = 32;
// A start that finds the lock held but nobody listening yet (the running instance is still
// between its lock and its listen) tries again this often, for about three seconds.
constexpr int intentos_de_conexion = 60;
constexpr auto pausa_entre_intentos = std::chrono::milliseconds(50);

// Writes big-endian, so 258 goes out as the bytes 0, 0, 1, 2.
void anadir_u32(std::string& s, std::uint32_t v) {
    for (int desplazamiento = 24; desplazamiento >= 0; desplazamiento -= 8)
        s.push_back(static_cast<char>((v >> desplazamiento) & 0xFF));
}

// With fewer than four bytes left, it fails and leaves both the view and v untouched.
bool leer_u32(std::string_view& s, std::uint32_t& v) {
    if (s.size() < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(s[static_cast<std::size_t>(i)]);
    s.remove_prefix(4);
    return true;
}

// A length longer than what remains makes this fail, although the four length bytes have already
// been consumed.
bool leer_trozo(std::string_view& s, std::string& destino) {
    std::uint32_t largo = 0;
    if (!leer_u32(s, largo) || s.size() < largo) return false;
    destino.assign(s.substr(0, largo));
    s.remove_prefix(largo);
    return true;
}

std::string fallo(std::string_view que) {
    return std::string(que) + ": " + archivo::texto_del_sistema(errno);
}

// Fails when the path and its terminating zero would not fit in sun_path. The zeroed structure
// supplies the terminator, so a truncated address is never used.
bool rellenar_direccion(const std::filesystem::path& ruta, sockaddr_un& direccion) {
    std::memset(&direccion, 0, sizeof direccion);
    direccion.sun_family = AF_UNIX;
    const std::string texto = ruta.string();
    if (texto.size() >= sizeof direccion.sun_path) return false;
    std::memcpy(direccion.sun_path, texto.data(), texto.size());
    return true;
}

// SO_PEERCRED gives the user the peer had when it connected. A failed query yields no user, and
// callers treat that as a stranger.
std::optional<uid_t> usuario_del_par(int fd) {
    ucred credenciales{};
    socklen_t largo = sizeof credenciales;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credenciales, &largo) != 0) return std::nullopt;
    return credenciales.uid;
}

// Each blocking send or recv on the socket fails after this many seconds without progress; the
// limit applies per call, not to the whole exchange.
void fijar_espera(int fd, int segundos) {
    timeval t{};
    t.tv_sec = segundos;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
}

// Loops over partial sends. MSG_NOSIGNAL turns a closed peer into a failed send instead of a
// SIGPIPE.
bool enviar_todo(int fd, std::string_view datos) {
    while (!datos.empty()) {
        ssize_t n = ::send(fd, datos.data(), datos.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        datos.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool recibir_exacto(int fd, std::string& destino, std::size_t n) {
    destino.resize(n);
    std::size_t hecho = 0;
    while (hecho < n) {
        ssize_t r = ::recv(fd, destino.data() + hecho, n - hecho, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        hecho += static_cast<std::size_t>(r);
    }
    return true;
}

// A folder that only this user may enter, not reached through a symbolic link.
std::expected<void, std::string> comprobar_privada(const std::filesystem::path& carpeta) {
    struct stat datos {};
    // lstat rather than stat, so a symbolic link is seen as a link and fails the folder test.
    if (::lstat(carpeta.c_str(), &datos) != 0) return std::unexpected(fallo(carpeta.string()));
    if (!S_ISDIR(datos.st_mode)) return std::unexpected(carpeta.string() + " no es una carpeta");
    if (datos.st_uid != ::getuid())
        return std::unexpected(carpeta.string() + " es de otro usuario");
    if ((datos.st_mode & 077) != 0)
        return std::unexpected(carpeta.string() + " está abierta a otros usuarios");
    return {};
}

// $HOME when it is an absolute path, otherwise the home the user database gives.
std::expected<std::filesystem::path, std::string> carpeta_personal(const Entorno& entorno) {
    if (auto v = entorno("HOME"); v && !v->empty() && v->front() == '/')
        return std::filesystem::path(*v);
    // Holds getpwuid_r's strings. If the entry does not fit in this buffer, the lookup fails, and
    // so does this function.
    std::vector<char> espacio(16384);
    passwd datos{};
    passwd* encontrado = nullptr;
    if (::getpwuid_r(::getuid(), &datos, espacio.data(), espacio.size(), &encontrado) == 0 &&
        encontrado && encontrado->pw_dir && encontrado->pw_dir[0] == '/')
        return std::filesystem::path(encontrado->pw_dir);
    return std::unexpected(std::string("no se sabe cuál es la carpeta personal"));
}

enum class Conexion { entregada, nadie_escucha, fallida };

Conexion intentar_entrega(const std::filesystem::path& socket, const Entrega& entrega,
                          std::string& error) {
    sockaddr_un direccion{};
    if (!rellenar_direccion(socket, direccion)) {
        error = "la ruta del socket es demasiado larga: " + socket.string();
        return Conexion::fallida;
    }
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) {
        error = fallo("socket");
        return Conexion::fallida;
    }
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion) != 0) {
        // Inside reclamar's loop, a missing socket or a refused connection means the lock holder
        // has not started listening yet. From entregar, it can also be a socket file left by an
        // instance that is gone.
        if (errno == ENOENT || errno == ECONNREFUSED) return Conexion::nadie_escucha;
        error = fallo("no se pudo conectar con la instancia en marcha");
        return Conexion::fallida;
    }
    // The command line may carry a link meant for this user's program only.
    auto usuario = usuario_del_par(fd.get());
    if (!usuario || *usuario != ::getuid()) {
        error = "la instancia en marcha es de otro usuario";
        return Conexion::fallida;
    }
    // Every send and receive gets five seconds, so a running instance that never answers makes
    // this start fail rather than hang.
    fijar_espera(fd.get(), segundos_de_entrega);
    std::string acuse;
    // The receipt must be exactly the byte "A". A closed connection or any other byte means the
    // message may not have been acted on.
    if (!enviar_todo(fd.get(), codificar_entrega(entrega)) || !recibir_exacto(fd.get(), acuse, 1) ||
        acuse != "A") {
        error = "la instancia en marcha no confirmó la entrega";
        return Conexion::fallida;
    }
    return Conexion::entregada;
}

} // namespace

std::expected<std::filesystem::path, std::string> carpeta_de_ejecucion(const Entorno& entorno) {
    if (auto v = entorno("XDG_RUNTIME_DIR"); v && !v->empty() && v->front() == '/') {
        std::filesystem::path carpeta(*v);
        if (comprobar_privada(carpeta)) return carpeta;
    }
    // Under the person's home, where no other user can create it first; a short name, so
    // that the socket's path stays within the system's limit.
    auto casa = carpeta_personal(entorno);
    if (!casa) return std::unexpected(casa.error());
    std::filesystem::path carpeta = *casa / ".quenlora";
    // An existing folder is accepted here and then held to the same privacy check, so one made by
    // another user, or left open, fails.
    if (::mkdir(carpeta.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(fallo(carpeta.string()));
    if (auto privada = comprobar_privada(carpeta); !privada)
        return std::unexpected(privada.error());
    return carpeta;
}

std::string codificar_entrega(const Entrega& entrega) {
    std::string cuerpo;
    // Worked example: arguments {"a"} with folder "/x" give a body of count, length 1, "a", length
    // 2, "/x", which is 4+4+1+4+2 = 15 bytes. The message is then the signature, 15 as four bytes,
    // and the body: 23 bytes in all.
    anadir_u32(cuerpo, static_cast<std::uint32_t>(entrega.argumentos.size()));
    for (const auto& a : entrega.argumentos) {
        anadir_u32(cuerpo, static_cast<std::uint32_t>(a.size()));
        cuerpo += a;
    }
    anadir_u32(cuerpo, static_cast<std::uint32_t>(entrega.directorio.size()));
    cuerpo += entrega.directorio;
    std::string mensaje(firma);
    anadir_u32(mensaje, static_cast<std::uint32_t>(cuerpo.size()));
    return mensaje + cuerpo;
}

std::optional<Entrega> decodificar_entrega(std::string_view bytes) {
    if (!bytes.starts_with(firma)) return std::nullopt;
    bytes.remove_prefix(firma.size());
    std::uint32_t largo = 0;
    // The declared length must equal exactly what follows the header; input that is shorter or
    // longer is refused.
    if (!leer_u32(bytes, largo) || largo != bytes.size()) return std::nullopt;
    std::uint32_t cuantos = 0;
    // Every argument takes at least its four bytes of length: a count the rest cannot hold is
    // refused before anything is allocated for it.
    if (!leer_u32(bytes, cuantos) || cuantos > argumentos_maximos || cuantos > bytes.size() / 4)
        return std::nullopt;
    Entrega entrega;
    entrega.argumentos.resize(cuantos);
    for (auto& a : entrega.argumentos)
        if (!leer_trozo(bytes, a)) return std::nullopt;
    if (!leer_trozo(bytes, entrega.directorio) || !bytes.empty()) return std::nullopt;
    return entrega;
}

std::expected<void, std::string> entregar(const std::filesystem::path& socket,
                                          const Entrega& entrega) {
    std::string error;
    switch (intentar_entrega(socket, entrega, error)) {
    case Conexion::entregada:
        return {};
    case Conexion::nadie_escucha:
        return std::unexpected("no hay ninguna instancia en marcha en " + socket.string());
    case Conexion::fallida:
        break;
    }
    return std::unexpected(error);
}

InstanciaUnicaLinux::InstanciaUnicaLinux(Entorno entorno, std::chrono::milliseconds por_mensaje)
    : entorno_(std::move(entorno)), por_mensaje_(por_mensaje) {}

InstanciaUnicaLinux::~InstanciaUnicaLinux() {
    soltar();
}

// Resolves the runtime folder, then makes up to 60 attempts. Whoever wins the non-blocking flock
// becomes the first instance. A loser tries to deliver, and on nadie_escucha sleeps 50 ms and
// tries again, giving a first instance still between its lock and its listen about three seconds.
std::expected<Turno, std::string>
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
InstanciaUnicaLinux::reclamar(const std::string& identificador,
                              const std::vector<std::string>& argumentos,
                              const std::string& directorio, Llegada al_llegar) {
    auto carpeta = carpeta_de_ejecucion(entorno_);
    if (!carpeta) return std::unexpected(carpeta.error());
    const auto socket = *carpeta / (identificador + ".sock");
    const auto cerrojo = *carpeta / (identificador + ".lock");
    sockaddr_un direccion{};
    if (!rellenar_direccion(socket, direccion))
        return std::unexpected("la ruta del socket es demasiado larga: " + socket.string());

    // O_NOFOLLOW refuses a symbolic link at the lock path. The file is opened once and reused
    // across attempts, and its contents are never read.
    Descriptor fd_cerrojo(::open(cerrojo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd_cerrojo.get() < 0) return std::unexpected(fallo(cerrojo.string()));

    const Entrega entrega{argumentos, directorio};
    for (int intento = 0; intento < intentos_de_conexion; ++intento) {
        // The lock stays held while cerrojo_ keeps this descriptor open, and that is what marks
        // this instance as running.
        if (::flock(fd_cerrojo.get(), LOCK_EX | LOCK_NB) == 0) {
            // The lock is ours, so whatever socket file is there belongs to nobody alive.
            struct stat datos {};
            if (::lstat(socket.c_str(), &datos) == 0) {
                if (!S_ISSOCK(datos.st_mode))
                    return std::unexpected(socket.string() + " existe y no es un socket");
                if (::unlink(socket.c_str()) != 0) return std::unexpected(fallo(socket.string()));
            }
            Descriptor oyente(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            if (oyente.get() < 0) return std::unexpected(fallo("socket"));
            if (::bind(oyente.get(), reinterpret_cast<const sockaddr*>(&direccion),
                       sizeof direccion) != 0)
                return std::unexpected(fallo(socket.string()));
            ::chmod(socket.c_str(), 0600);
            if (::listen(oyente.get(), 16) != 0) return std::unexpected(fallo("listen"));
            // soltar fires this signal to wake the listening thread's poll and end it.
            auto parada = Senal::crear();
            if (!parada) return std::unexpected("eventfd: " + parada.error());

            // Members are set only after every step above has succeeded, so an early return leaves
            // the object as it was.
            socket_ = socket;
            cerrojo_ = std::move(fd_cerrojo);
            oyente_ = std::move(oyente);
            parada_ = std::move(*parada);
            // The thread captures this, so the object must outlive it; soltar, called from the
            // destructor, joins it.
            hilo_ = std::thread([this, al_llegar = std::move(al_llegar)]() mutable {
                escuchar(std::move(al_llegar));
            });
            return Turno::primera;
        }
        // Any error other than the lock being held, or an interrupted call, is final.
        if (errno != EWOULDBLOCK && errno != EINTR) return std::unexpected(fallo(cerrojo.string()));
        std::string error;
        switch (intentar_entrega(socket, entrega, error)) {
        case Conexion::entregada:
            return Turno::entregada;
        case Conexion::fallida:
            return std::unexpected(error);
        case Conexion::nadie_escucha:
            std::this_thread::sleep_for(pausa_entre_intentos);
            break;
        }
    }
    return std::unexpected(std::string("la instancia en marcha no atiende en ") + socket.string());
}

namespace {

// A later start's connection while its message arrives.
struct Entrante {
    Descriptor fd;
    std::string bytes;
    // One deadline covers the whole message. It is set when the connection is accepted and is not
    // renewed by each chunk that arrives.
    std::chrono::steady_clock::time_point tope;
};

// The whole message once it has arrived; none while more is to come; a failure when the bytes
// cannot be a message (the connection is then dropped).
std::expected<std::optional<Entrega>, bool> mensaje_completo(const std::string& bytes) {
    const std::size_t cabecera = firma.size() + 4;
    if (bytes.size() < cabecera) {
        // Until the header is complete, the bytes so far must be a prefix of the signature. A
        // wrong first byte therefore drops the connection at once.
        if (!std::string_view(firma).starts_with(std::string_view(bytes).substr(0, firma.size())))
            return std::unexpected(false);
        return std::nullopt;
    }
    std::string_view resto(bytes);
    if (!resto.starts_with(firma)) return std::unexpected(false);
    resto.remove_prefix(firma.size());
    std::uint32_t largo = 0;
    // The size cap is checked before any wait for the body, so a peer cannot make the listener
    // buffer much more than 1 MiB.
    if (!leer_u32(resto, largo) || largo > tamano_maximo) return std::unexpected(false);
    if (bytes.size() < cabecera + largo) return std::nullopt;
    // Bytes beyond the declared length drop the connection; they are not ignored.
    if (bytes.size() > cabecera + largo) return std::unexpected(false);
    // The whole buffer, header included, is decoded again, which also checks the body's inner
    // layout.
    auto entrega = decodificar_entrega(bytes);
    if (!entrega) return std::unexpected(false);
    return entrega;
}

} // namespace

// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void InstanciaUnicaLinux::escuchar(Llegada al_llegar) {
    // Connections are read side by side, each with one limit for its whole message, so that
    // a slow or silent peer holds up no later start.
    std::vector<Entrante> entrantes;
    // A single shared read buffer. Each readable connection gets at most one recv of up to 4096
    // bytes per poll round.
    char trozo[4096];
    for (;;) {
        const auto ahora = std::chrono::steady_clock::now();
        // Connections past their deadline are dropped without a receipt, so their sender reports
        // that delivery was not confirmed.
        std::erase_if(entrantes, [&](const Entrante& e) { return e.tope <= ahora; });
        // poll waits until the nearest deadline, rounded up so it does not wake just short of it;
        // with no connections it waits without limit (-1). For example, deadlines 1.2 s and 300.4
        // ms away give 301 ms.
        int espera = -1;
        for (const auto& e : entrantes) {
            const auto queda = std::chrono::ceil<std::chrono::milliseconds>(e.tope - ahora).count();
            if (espera < 0 || queda < espera) espera = static_cast<int>(queda);
        }
        std::vector<pollfd> esperas = {{oyente_.get(), POLLIN, 0},
                                       {parada_->descriptor(), POLLIN, 0}};
        for (const auto& e : entrantes)
            esperas.push_back({e.fd.get(), POLLIN, 0});
        if (::poll(esperas.data(), esperas.size(), espera) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The stop signal wins over anything else that is ready in the same round.
        if (esperas[1].revents != 0) return;

        std::vector<bool> terminada(entrantes.size(), false);
        for (std::size_t i = 0; i < entrantes.size(); ++i) {
            // Slot i+2 of the poll array matches entrantes[i], because the listener and the stop
            // signal take slots 0 and 1.
            if (esperas[2 + i].revents == 0) continue;
            auto& e = entrantes[i];
            const ssize_t n = ::recv(e.fd.get(), trozo, sizeof trozo, MSG_DONTWAIT);
            // MSG_DONTWAIT keeps a spurious wakeup from blocking the whole loop.
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) {
                terminada[i] = true;
                continue;
            }
            e.bytes.append(trozo, static_cast<std::size_t>(n));
            auto mensaje = mensaje_completo(e.bytes);
            if (mensaje && !*mensaje) continue;
            terminada[i] = true;
            if (!mensaje) continue;
            // The callback runs on this listening thread, before the receipt is sent. While it
            // runs, no other connection is served.
            if (al_llegar)
                al_llegar(std::move((*mensaje)->argumentos), std::move((*mensaje)->directorio));
            (void)::send(e.fd.get(), "A", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        std::size_t i = 0;
        std::erase_if(entrantes, [&](const Entrante&) { return terminada[i++]; });

        // Only after reading does the listener accept one new connection per round; any others
        // wait in the backlog.
        if ((esperas[0].revents & POLLIN) == 0) continue;
        Descriptor conexion(::accept4(oyente_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (conexion.get() < 0) continue;
        // Another user must not be able to steer this user's program.
        auto usuario = usuario_del_par(conexion.get());
        if (!usuario || *usuario != ::getuid()) continue;
        // At 32 connections, the oldest is dropped to make room, and it gets no receipt.
        if (entrantes.size() >= conexiones_a_la_vez) entrantes.erase(entrantes.begin());
        entrantes.push_back(
            {Descriptor(conexion.soltar()), {}, std::chrono::steady_clock::now() + por_mensaje_});
    }
}

void InstanciaUnicaLinux::soltar() {
    // The stop signal goes first so that the thread's poll returns and join does not wait for
    // ever. Each step checks what is still set, so soltar can run more than once.
    if (parada_) parada_->activar();
    if (hilo_.joinable()) hilo_.join();
    if (oyente_.valido()) {
        oyente_.cerrar();
        // Removed while the lock is still held, so it never takes away a newer instance's.
        ::unlink(socket_.c_str());
    }
    parada_.reset();
    // Closing the lock descriptor last releases the flock and lets the next start take over.
    cerrojo_.cerrar();
}

} // namespace quenlora::escritorio
