// The desktop a person has, for the tests that start the whole program from a script: a tray
// (a StatusNotifierWatcher with a host, on the session bus) and a window manager's close
// button. Once the tray is there it prints "lista"; then it reads one command a line on
// standard input and answers each with one line, "bien …" or "mal: why":
//   bandeja        waits until the program has registered its tray item
//   cerrar X_ID    asks that window to close, as a window manager does (WM_DELETE_WINDOW)
//   pulsar TEXT    clicks the tray menu's item with that text

#include <cstdlib>
#include <iostream>
#include <string>

#include <X11/Xlib.h>

#include "linux/bandeja_de_prueba.hpp"

namespace {

// The close request a window manager sends when the person clicks the close button.
bool pedir_cierre(unsigned long ventana) {
    Display* pantalla = XOpenDisplay(nullptr);
    if (pantalla == nullptr) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = ventana;
    e.xclient.message_type = XInternAtom(pantalla, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(pantalla, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool enviado = XSendEvent(pantalla, ventana, False, NoEventMask, &e) != 0;
    XCloseDisplay(pantalla); // flushes the request
    return enviado;
}

} // namespace

int main() {
    quenlora::prueba::Vigilante vigilante;
    // The program looks for a tray once, at start: it starts after this line.
    std::cout << "lista" << std::endl;
    std::string item;
    for (std::string linea; std::getline(std::cin, linea);) {
        const auto espacio = linea.find(' ');
        const std::string orden = linea.substr(0, espacio);
        const std::string resto = espacio == std::string::npos ? "" : linea.substr(espacio + 1);
        if (orden == "bandeja") {
            item = vigilante.registrado(std::chrono::seconds(120));
            std::cout << (item.empty() ? "mal: el programa no puso su icono en la bandeja"
                                       : "bien " + item)
                      << std::endl;
        } else if (orden == "cerrar") {
            const unsigned long ventana = std::strtoul(resto.c_str(), nullptr, 0);
            std::cout << (ventana != 0 && pedir_cierre(ventana)
                              ? "bien"
                              : "mal: no se pudo cerrar «" + resto + "»")
                      << std::endl;
        } else if (orden == "pulsar") {
            std::cout << (!item.empty() && vigilante.pulsar(item, resto)
                              ? "bien"
                              : "mal: la bandeja no tiene «" + resto + "»")
                      << std::endl;
        } else {
            std::cout << "mal: orden desconocida " << orden << std::endl;
        }
    }
}
