#pragma once
// What a program's window shows, read from outside the program on the X server it draws to:
// the window that GTK marks with the program's process id, and the colours of its pixels. No
// window manager runs on the private display, so nothing covers or moves the window.

#include <cstdint>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace quenlora::banco {

struct Rgb {
    std::uint8_t rojo = 0, verde = 0, azul = 0;
};

struct Rectangulo {
    int x = 0, y = 0, ancho = 0, alto = 0;
};

class PantallaX {
  public:
    // The display of $DISPLAY; nothing when it cannot be opened.
    static std::optional<PantallaX> abrir();
    PantallaX(PantallaX&& otra) noexcept;
    PantallaX& operator=(PantallaX&&) = delete;
    ~PantallaX();

    // The largest mapped toplevel window of the process, with its size; nothing until it has
    // one.
    std::optional<std::pair<unsigned long, Rectangulo>> ventana_de(pid_t pid);

    // The pixels of a rectangle of the window, row by row; empty when the window is gone or
    // the rectangle is not inside it.
    std::vector<Rgb> pixeles(unsigned long ventana, Rectangulo zona);

  private:
    explicit PantallaX(void* conexion) : conexion_(conexion) {}
    void* conexion_;
};

} // namespace quenlora::banco
