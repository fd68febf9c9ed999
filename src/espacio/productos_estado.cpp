/*
 * Keeps the product views' shared state behind locks: the view state in `vistas` and the zoom
 * factor apart. The view state holds the active key, the open keys from least to most recently
 * used, the loaded, failed, to-reopen and in-creation sets, crash records, the saved area, allowed
 * hosts, and the hidden mark with its document and sequence numbers. Each method takes the lock
 * for a single step. Callers that chain several steps can therefore see changes made between them.
 */
#include "espacio/productos_estado.hpp"

#include <algorithm>
#include <cstddef>

namespace quenlora {

void Productos::fijar_zona(const Zona& zona) {
    vistas.con([&](EstadoDeVistas& v) { v.zona = zona; });
}

std::optional<Zona> Productos::zona_guardada() {
    return vistas.con([](const EstadoDeVistas& v) { return v.zona; });
}

void Productos::fijar_zoom_productos(double factor) {
    zoom.con([&](double& z) { z = factor; });
}

// A stored factor of 0, below 0 or NaN reads as 1.0.
double Productos::zoom_productos() {
    const double z = zoom.copia();
    // NaN fails the comparison too.
    return z > 0 ? z : 1.0;
}

std::optional<std::string> Productos::fijar_activo(const std::string& clave) {
    // Returns the previous key only when it differs. Switching from "a" to "b" gives "a"; setting
    // "a" again, or setting a key when none was active, gives nullopt.
    return vistas.con([&](EstadoDeVistas& v) -> std::optional<std::string> {
        auto anterior = std::exchange(v.activo, clave);
        if (anterior && *anterior != clave) return anterior;
        return std::nullopt;
    });
}

std::optional<std::string> Productos::producto_activo() {
    return vistas.con([](const EstadoDeVistas& v) { return v.activo; });
}

void Productos::pasar_al_final(const std::string& clave) {
    vistas.con([&](EstadoDeVistas& v) {
        // Erasing first keeps each key once, with the most recently used key last.
        std::erase(v.abiertos, clave);
        v.abiertos.push_back(clave);
    });
}

std::vector<std::string> Productos::desalojar_productos(const std::string& clave,
                                                        std::size_t limite) {
    // Example: open [a,b,c,d], `clave` c, `limite` 2. That gives `quedan` [a,b,d] and `sobran` 1,
    // so `fuera` is [a] and open becomes [b,d]. `clave` is always left out of the list afterwards,
    // and a limit of 0 evicts every other key.
    return vistas.con([&](EstadoDeVistas& v) {
        std::vector<std::string> quedan;
        for (const auto& k : v.abiertos)
            if (k != clave) quedan.push_back(k);
        std::vector<std::string> fuera;
        if (quedan.size() > limite) {
            const auto sobran = static_cast<std::ptrdiff_t>(quedan.size() - limite);
            fuera.assign(quedan.begin(), quedan.begin() + sobran);
            quedan.erase(quedan.begin(), quedan.begin() + sobran);
        }
        // Evicted keys lose their loaded, failed and reopen marks and stop being active; their
        // crash records and creation marks stay.
        for (const auto& k : fuera) {
            v.cargados.erase(k);
            v.fallidos.erase(k);
            v.por_reabrir.erase(k);
            if (v.activo == k) v.activo.reset();
        }
        v.abiertos = std::move(quedan);
        return fuera;
    });
}

void Productos::fijar_hosts_permitidos(std::set<std::string> hosts) {
    vistas.con([&](EstadoDeVistas& v) { v.hosts = std::move(hosts); });
}

std::set<std::string> Productos::hosts_permitidos() {
    return vistas.con([](const EstadoDeVistas& v) { return v.hosts; });
}

std::optional<GuardiaCreacion> Productos::empezar_creacion(const std::string& clave) {
    // `insert` reports false when this key is already being created, so only one creation per key
    // runs at a time.
    const bool nueva =
        vistas.con([&](EstadoDeVistas& v) { return v.creando.insert(clave).second; });
    if (!nueva) return std::nullopt;
    // The guard is built from this object and the key.
    return std::optional<GuardiaCreacion>(std::in_place, *this, clave);
}

void Productos::terminar_creacion(const std::string& clave) {
    vistas.con([&](EstadoDeVistas& v) { v.creando.erase(clave); });
}

void Productos::marcar_cargado(const std::string& clave) {
    vistas.con([&](EstadoDeVistas& v) { v.cargados.insert(clave); });
}

bool Productos::esta_cargado(const std::string& clave) {
    return vistas.con([&](const EstadoDeVistas& v) { return v.cargados.contains(clave); });
}

void Productos::marcar_fallido(const std::string& clave, bool reabrir) {
    vistas.con([&](EstadoDeVistas& v) {
        // A failure cancels the loaded mark; `reabrir` also queues the key for reopening.
        v.fallidos.insert(clave);
        v.cargados.erase(clave);
        if (reabrir) v.por_reabrir.insert(clave);
    });
}

void Productos::quitar_fallido(const std::string& clave) {
    vistas.con([&](EstadoDeVistas& v) {
        v.fallidos.erase(clave);
        v.por_reabrir.erase(clave);
    });
}

bool Productos::tomar_reapertura(const std::string& clave) {
    // True once per queued failure, then false until it is queued again.
    return vistas.con([&](EstadoDeVistas& v) { return v.por_reabrir.erase(clave) > 0; });
}

bool Productos::esta_fallido(const std::string& clave) {
    return vistas.con([&](const EstadoDeVistas& v) { return v.fallidos.contains(clave); });
}

bool Productos::anotar_caida(const std::string& clave, RelojMonotono::Instante ahora) {
    // The key's crash record is created on first use.
    return vistas.con([&](EstadoDeVistas& v) { return v.caidas[clave].anotar(ahora); });
}

bool Productos::fijar_oculto(bool oculto, std::optional<std::uint64_t> secuencia,
                             std::uint64_t documento) {
    return vistas.con([&](EstadoDeVistas& v) {
        if (secuencia) {
            // A stale request cannot undo a newer one of either kind; a page loaded again
            // counts from 1 and is newer than all its predecessor asked.
            if (std::pair(documento, *secuencia) < std::pair(v.documento, v.secuencia))
                return false;
            v.documento = documento;
            v.secuencia = *secuencia;
        }
        v.oculto = oculto;
        return true;
    });
}

void Productos::dejar_atras_el_documento(std::uint64_t documento) {
    vistas.con([&](EstadoDeVistas& v) {
        // Only ever raises the numbers. Retiring document 3 stores (4,0), so every (3,n) request
        // is then older and refused.
        if (documento >= v.documento) {
            v.documento = documento + 1;
            v.secuencia = 0;
        }
        // Hidden even when an older document is retired.
        v.oculto = true;
    });
}

bool Productos::esta_oculto() {
    return vistas.con([](const EstadoDeVistas& v) { return v.oculto; });
}

// Keeps the saved area, the allowed hosts, the in-creation set, the document and sequence numbers,
// and the zoom factor.
void Productos::reiniciar_productos() {
    vistas.con([](EstadoDeVistas& v) {
        v.activo.reset();
        v.abiertos.clear();
        v.cargados.clear();
        v.fallidos.clear();
        v.por_reabrir.clear();
        v.caidas.clear();
        v.oculto = false;
    });
}

} // namespace quenlora
