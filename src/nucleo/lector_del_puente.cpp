#include "nucleo/lector_del_puente.hpp"

#include <algorithm>

namespace quenlora {

bool LectorDelPuente::poner(Aplicacion& app, std::shared_ptr<VistaWeb> vista,
                            DocumentoEmisor documento, std::string texto, Respuesta& respuesta) {
    std::lock_guard l(m_);
    auto linea = std::find_if(lineas_.begin(), lineas_.end(),
                              [&](const Linea& x) { return x.vista == vista; });
    const std::size_t llamadas = linea == lineas_.end() ? 0 : linea->llamadas.size();
    const std::size_t bytes = linea == lineas_.end() ? 0 : linea->bytes;
    if (llamadas >= maximo_en_espera || texto.size() > maximo_bytes_en_espera - bytes) return false;
    if (linea == lineas_.end()) {
        // The view's calls wait only as long as the document that sent them.
        vista->documento().al_dejarlo([yo = weak_from_this(), clave = vista.get()] {
            if (auto lector = yo.lock()) lector->soltar(clave);
        });
        lineas_.push_back({std::move(vista), {}, 0});
        linea = std::prev(lineas_.end());
    }
    linea->bytes += texto.size();
    linea->llamadas.push_back({std::move(documento), std::move(texto), std::move(respuesta)});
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

void LectorDelPuente::soltar(const VistaWeb* vista) {
    std::deque<Llamada> sueltas;
    {
        std::lock_guard l(m_);
        auto linea = std::find_if(lineas_.begin(), lineas_.end(),
                                  [&](const Linea& x) { return x.vista.get() == vista; });
        if (linea == lineas_.end()) return;
        sueltas = std::move(linea->llamadas);
        lineas_.erase(linea);
    }
    // Let go outside the lock: each answer handle, dropped, goes to a document that is gone.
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
            linea.bytes -= llamada.texto.size();
            // The view waits behind the others before its next call is read.
            if (!linea.llamadas.empty()) lineas_.push_back(std::move(linea));
        }
        try {
            leer_(app, std::move(vista), std::move(llamada.documento), std::move(llamada.texto),
                  std::move(llamada.respuesta));
        } catch (...) { // NOLINT(bugprone-empty-catch)
            // The reader serves the other calls; this one's answer, dropped, rejected it.
        }
    }
}

} // namespace quenlora
