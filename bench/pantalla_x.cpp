/*
 * Wraps one Xlib connection in PantallaX. abrir opens $DISPLAY and sets a process-wide handler
 * that ignores X errors. ventana_de scans the root's direct children for the largest viewable
 * window carrying the given _NET_WM_PID, and pixeles copies a rectangle of a window through
 * XGetImage. The connection is kept as void* so the header needs no X headers, and de turns it
 * back into a Display*.
 */
#include "pantalla_x.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quenlora::banco {

namespace {

Display* de(void* conexion) {
    return static_cast<Display*>(conexion);
}

// A window that goes away while it is read is an ordinary end of a run, not a reason for
// Xlib's default handler to end the harness.
int ignorar_error(Display*, XErrorEvent*) {
    return 0;
}

std::optional<pid_t> pid_de(Display* d, Window w, Atom atomo) {
    Atom tipo = None;
    int formato = 0;
    unsigned long n = 0, resto = 0;
    unsigned char* datos = nullptr;
    // Asks for one 32-bit CARDINAL item. Xlib hands format-32 items back as longs, so the value is
    // read through unsigned long. A window without the property gives null data and so nothing.
    if (XGetWindowProperty(d, w, atomo, 0, 1, False, XA_CARDINAL, &tipo, &formato, &n, &resto,
                           &datos) != Success ||
        datos == nullptr)
        return std::nullopt;
    std::optional<pid_t> pid;
    if (tipo == XA_CARDINAL && formato == 32 && n == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(datos));
    XFree(datos);
    return pid;
}

} // namespace

std::optional<PantallaX> PantallaX::abrir() {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return std::nullopt;
    XSetErrorHandler(ignorar_error);
    return PantallaX(d);
}

// Leaves the source null, so only one destructor ever closes the display.
PantallaX::PantallaX(PantallaX&& otra) noexcept : conexion_(otra.conexion_) {
    otra.conexion_ = nullptr;
}

PantallaX::~PantallaX() {
    if (conexion_ != nullptr) XCloseDisplay(de(conexion_));
}

std::optional<std::pair<unsigned long, Rectangulo>> PantallaX::ventana_de(pid_t pid) {
    Display* d = de(conexion_);
    const Atom atomo = XInternAtom(d, "_NET_WM_PID", False);
    Window raiz = 0, padre = 0;
    Window* hijas = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &raiz, &padre, &hijas, &n) == 0) return std::nullopt;
    std::optional<std::pair<unsigned long, Rectangulo>> mayor;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, hijas[i], &a) == 0 || a.map_state != IsViewable) continue;
        if (pid_de(d, hijas[i], atomo) != pid) continue;
        // Keeps the larger area. For example, a 1×1 helper window and an 800×600 window of the
        // same process give the 800×600 one.
        if (!mayor || a.width * a.height > mayor->second.ancho * mayor->second.alto)
            mayor = {{hijas[i], Rectangulo{a.x, a.y, a.width, a.height}}};
    }
    if (hijas != nullptr) XFree(hijas);
    return mayor;
}

std::vector<Rgb> PantallaX::pixeles(unsigned long ventana, Rectangulo zona) {
    Display* d = de(conexion_);
    XImage* imagen =
        XGetImage(d, ventana, zona.x, zona.y, zona.ancho, zona.alto, AllPlanes, ZPixmap);
    if (imagen == nullptr) return {};
    std::vector<Rgb> colores;
    colores.reserve(static_cast<std::size_t>(zona.ancho) * zona.alto);
    for (int y = 0; y < zona.alto; ++y)
        for (int x = 0; x < zona.ancho; ++x) {
            const unsigned long p = XGetPixel(imagen, x, y);
            // Each channel is masked and shifted down into one byte, which fits a 24-bit TrueColor
            // layout. For example, 0x123456 gives 0x12, 0x34 and 0x56.
            colores.push_back({static_cast<std::uint8_t>((p & imagen->red_mask) >> 16),
                               static_cast<std::uint8_t>((p & imagen->green_mask) >> 8),
                               static_cast<std::uint8_t>(p & imagen->blue_mask)});
        }
    XDestroyImage(imagen);
    return colores;
}

} // namespace quenlora::banco
