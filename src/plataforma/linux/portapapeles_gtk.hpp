#pragma once
// The clipboard through GTK, always touched on the main thread; callers on other threads
// wait for it there.

#include <atomic>

#include <gtk/gtk.h>

#include "plataforma/linux/hilo_principal_gtk.hpp"
#include "plataforma/portapapeles.hpp"

namespace quenlora::escritorio {

class PortapapelesGtk final : public Portapapeles {
  public:
    // On the main thread.
    explicit PortapapelesGtk(HiloPrincipalGtk& hilo);
    ~PortapapelesGtk() override;
    PortapapelesGtk(const PortapapelesGtk&) = delete;
    PortapapelesGtk& operator=(const PortapapelesGtk&) = delete;

    // Counts the owner changes the display reports; 0 where it reports none.
    std::uint32_t numero_de_secuencia() override;
    std::expected<std::string, FalloPortapapeles> leer_texto() override;
    std::expected<void, FalloPortapapeles> escribir_texto(std::string_view texto,
                                                          const Ventana* dueno) override;

  private:
    HiloPrincipalGtk& hilo_;
    GtkClipboard* portapapeles_ = nullptr;
    bool avisa_cambios_ = false;
    std::atomic<std::uint32_t> secuencia_{1};
};

} // namespace quenlora::escritorio
