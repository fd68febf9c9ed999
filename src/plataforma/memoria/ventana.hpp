#pragma once
// A window that records what was done to it. Its operations run on the doubles' main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/memoria/apoyo.hpp"
#include "plataforma/memoria/hilo_principal.hpp"
#include "plataforma/ventana.hpp"

namespace quenlora::memoria {

class VentanaEnMemoria final : public Ventana {
  public:
    // `al_terminar` is told when the window is destroyed, so the application forgets it.
    VentanaEnMemoria(std::string etiqueta, std::shared_ptr<HiloPrincipal> hilo,
                     std::function<void(const Ventana&)> al_terminar);

    std::string etiqueta() const override { return etiqueta_; }
    Hecho mostrar() override;
    Hecho ocultar() override;
    Hecho desminimizar() override;
    Hecho enfocar() override;
    Hecho cerrar() override;
    Hecho destruir() override;
    std::expected<bool, std::string> esta_visible() override;
    std::expected<bool, std::string> esta_en_pantalla_completa() override;
    Hecho fijar_pantalla_completa(bool activa) override;
    void al_evento(std::function<void(EventoVentana&)> manejador) override;
    Hecho fijar_tema(std::optional<std::string> tema) override;
    Hecho aplicar_mica(bool oscuro) override;
    Hecho quitar_mica() override;
    Hecho aplicar_acrilico(Color tinte) override;
    Hecho quitar_acrilico() override;

    // For tests. Every operation is logged by its name (with its argument where it has one)
    // and fails when `fallos()` holds its name.
    Bitacora& bitacora() { return bitacora_; }
    Fallos& fallos() { return fallos_; }
    // The person asks to close the window: its handlers run on the main thread; answers
    // whether the window stayed open.
    bool pedir_cierre();
    // Delivers another event to the handlers on the main thread.
    void enviar_evento(TipoEventoVentana tipo);
    void fijar_estado(bool visible, bool minimizada, bool pantalla_completa);
    bool visible() const;
    bool minimizada() const;
    bool enfocada() const;
    bool pantalla_completa() const;
    bool destruida() const;
    std::optional<std::string> tema() const;
    std::optional<DescripcionVentana> descripcion;

  private:
    Hecho operar(std::string nombre, const std::function<void()>& efecto);
    bool cierre_en_hilo_principal();

    std::string etiqueta_;
    std::shared_ptr<HiloPrincipal> hilo_;
    std::function<void(const Ventana&)> al_terminar_;
    Bitacora bitacora_;
    Fallos fallos_;
    mutable std::mutex m_;
    std::vector<std::function<void(EventoVentana&)>> manejadores_;
    bool visible_ = true, minimizada_ = false, enfocada_ = false, completa_ = false;
    bool destruida_ = false;
    std::optional<std::string> tema_;
};

} // namespace quenlora::memoria
