#pragma once
// A web view that records what was done to it. Its operations run on the doubles' main
// thread; a test sets its address and cookies and plays page events through its handlers.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/memoria/apoyo.hpp"
#include "plataforma/memoria/hilo_principal.hpp"
#include "plataforma/vista_web.hpp"

namespace quenlora::memoria {

class VistaWebEnMemoria final : public VistaWeb {
  public:
    VistaWebEnMemoria(DescripcionVista descripcion, std::weak_ptr<Ventana> ventana,
                      std::shared_ptr<HiloPrincipal> hilo,
                      std::function<void(const VistaWeb&)> al_terminar);

    std::string etiqueta() const override { return descripcion_.etiqueta; }
    std::string etiqueta_de_ventana() const override;
    std::expected<std::shared_ptr<Ventana>, std::string> ventana() override;
    std::expected<std::string, std::string> direccion() override;
    DocumentoDeLaVista& documento() override { return documento_; }
    Hecho navegar(const std::string& direccion) override;
    Hecho recargar() override;
    Hecho atras() override;
    Hecho ejecutar_script(const std::string& codigo) override;
    Hecho mostrar() override;
    Hecho ocultar() override;
    Hecho enfocar() override;
    Hecho cerrar() override;
    Hecho fijar_posicion(std::int32_t x, std::int32_t y) override;
    Hecho fijar_tamano(std::uint32_t ancho, std::uint32_t alto) override;
    Hecho fijar_zoom(double factor) override;
    std::expected<std::vector<Cookie>, std::string> cookies(const std::string& direccion) override;
    Hecho borrar_datos_de_navegacion() override;

    // For tests: operations are logged by name (with their argument) and fail when
    // `fallos()` holds their name. Its document is the description's address, committed at
    // once, with a secret of its own.
    Bitacora& bitacora() { return bitacora_; }
    Fallos& fallos() { return fallos_; }
    const DescripcionVista& descripcion() const { return descripcion_; }
    // A new document at this address, as a committed load gives.
    void fijar_direccion(std::string direccion);
    void fijar_cookies(const std::string& direccion, std::vector<Cookie> cookies);
    bool visible() const;
    bool cerrada() const;
    double zoom() const;
    // Page events, delivered to the handlers of the description on the main thread.
    bool simular_navegacion(const std::string& direccion, bool por_la_persona = true,
                            std::uint32_t gesto = 1);
    void simular_carga(FaseDeCarga fase, const std::string& direccion);
    void simular_fallo(FalloDeVista fallo);

  private:
    Hecho operar(std::string nombre, const std::function<void()>& efecto);

    DescripcionVista descripcion_;
    std::weak_ptr<Ventana> ventana_;
    std::shared_ptr<HiloPrincipal> hilo_;
    std::function<void(const VistaWeb&)> al_terminar_;
    Bitacora bitacora_;
    Fallos fallos_;
    DocumentoDeLaVista documento_;
    mutable std::mutex m_;
    std::map<std::string, std::vector<Cookie>> cookies_;
    bool visible_ = true, cerrada_ = false;
    double zoom_ = 1.0;
};

} // namespace quenlora::memoria
