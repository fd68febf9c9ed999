#include "nucleo/lector_del_puente.hpp"

#include <algorithm>

namespace quenlora {

bool LectorDelPuente::poner(Aplicacion& app, std::shared_ptr<VistaWeb> vista, std::string texto,
                            Respuesta& respuesta) {
    std::lock_guard l(m_);
    auto linea = std::find_if(lineas_.begin(), lineas_.end(),
                              [&](const Linea& x) { return x.vista == vista; });
    if (linea == lineas_.end()) {
        lineas_.push_back({std::move(vista), {}});
        linea = std::prev(lineas_.end());
    }
    if (linea->llamadas.size() >= maximo_en_espera) return false;
    linea->llamadas.push_back({std::move(texto), std::move(respuesta)});
    if (std::exchange(leyendo_, true)) return true;
    if (trabajador_ == nullptr)
        trabajador_ = &app.tiempo_de_ejecucion().trabajador_propio("lector del puente");
    const bool lanzado = trabajador_->lanzar([yo = shared_from_this(), &app] { yo->leer(app); });
    // A runtime that is closing reads nothing more: the calls' answers, dropped, reject them.
    if (!lanzado) {
        leyendo_ = false;
        lineas_.clear();
    }
    return true;
}

void LectorDelPuente::leer(Aplicacion& app) {
    for (;;) {
        std::shared_ptr<VistaWeb> vista;
        Llamada llamada;
        {
            std::lock_guard l(m_);
            if (lineas_.empty()) {
                leyendo_ = false;
                return;
            }
            Linea linea = std::move(lineas_.front());
            lineas_.pop_front();
            vista = linea.vista;
            llamada = std::move(linea.llamadas.front());
            linea.llamadas.pop_front();
            // The view waits behind the others before its next call is read.
            if (!linea.llamadas.empty()) lineas_.push_back(std::move(linea));
        }
        try {
            leer_(app, std::move(vista), std::move(llamada.texto), std::move(llamada.respuesta));
        } catch (...) { // NOLINT(bugprone-empty-catch)
            // The reader serves the other calls; this one's answer, dropped, rejected it.
        }
    }
}

} // namespace quenlora
