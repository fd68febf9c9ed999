#include "caja/comandos_caja.hpp"

#include "acceso/biometria.hpp"
#include "caja/ajustes_caja.hpp"
#include "caja/conexion.hpp"
#include "caja/modo_tpv.hpp"
#include "caja/ordenes_caja.hpp"

namespace quenlora {
namespace {

// The document argument: a reading fault, a missing key included, is refused with the one
// invalid-arguments text that names the argument and the command.
struct Documento {
    argumentos::Lectura<DocumentoImpresion> leer(const Llamada& ll, std::string_view) const {
        if (auto repetida = argumentos::valor(ll, "documento"); !repetida)
            return std::unexpected(std::move(repetida.error()));
        return leer_argumento_documento(ll.argumentos);
    }
    argumentos::Descripcion describir() const { return {"documento", "record DocumentoImpresion"}; }
};

} // namespace

std::vector<Fila> filas_de_caja() {
    using namespace argumentos;
    using M = Modo;
    using E = FormaDeError;
    using Vista = std::shared_ptr<VistaWeb>;
    using Cerrojo = std::shared_ptr<CerrojoCaja>;
    const VistaDeLaLlamada vista;
    const Gestionado<CerrojoCaja> cerrojo{"cerrojo"};
    std::vector<Fila> filas;
    // The commands that reach the printer run on the runtime, one at a time in the order they
    // were called, on the line's own worker: tasks held by a panel that stopped answering never
    // delay a print. A print server or a serial line that stops answering holds that worker
    // until its own time limit, never the window, and a call behind it ends when its wait runs
    // out, without reaching the printer later.
    const auto en_turno = [](Fila f) {
        return en_orden<TurnosDeImpresora>(
            std::move(f), espera_de_turno_de_impresora,
            std::unexpected(Json(std::string(servicio_de_impresion_sin_respuesta))));
    };
    filas.push_back(en_turno(fila(
        "abrir_cajon", M::asincrono, E::texto,
        [](Llamada& ll, const Vista& v) { return abrir_cajon(*ll.aplicacion, *v, ll.documento); },
        vista)));
    filas.push_back(en_turno(fila(
        "elegir_impresora", M::asincrono, E::texto,
        [](Llamada& ll, const ConexionImpresora& conexion, const Vista& v, const Cerrojo& c) {
            return elegir_impresora(*ll.aplicacion, *v, ll.documento, *c, conexion);
        },
        Registro<ConexionImpresora>{"conexion", "ConexionImpresora", leer_conexion_impresora},
        vista, cerrojo)));
    filas.push_back(fila(
        "entrar_quiosco", M::sincrono, E::texto,
        [](Llamada& ll, const Vista& v) { return entrar_quiosco(*v, ll.documento); }, vista));
    filas.push_back(fila(
        "estado_app", M::sincrono, E::texto,
        [](Llamada& ll, const Vista& v) { return estado_app(*ll.aplicacion, *v, ll.documento); },
        vista));
    filas.push_back(fila(
        "fijar_columnas", M::sincrono, E::texto,
        [](Llamada& ll, std::uint8_t columnas, const Vista& v, const Cerrojo& c) {
            return fijar_columnas(*ll.aplicacion, *v, ll.documento, *c, columnas);
        },
        EnteroPequeno{"columnas"}, vista, cerrojo));
    filas.push_back(en_turno(fila(
        "imprimir_documento", M::asincrono, E::texto,
        [](Llamada& ll, const DocumentoImpresion& documento, const Vista& v) {
            return imprimir_documento(*ll.aplicacion, *v, ll.documento, documento);
        },
        Documento{}, vista)));
    filas.push_back(en_turno(fila(
        "listar_impresoras", M::asincrono, E::texto,
        [](Llamada& ll, const Vista& v) {
            return listar_impresoras(*ll.aplicacion, *v, ll.documento);
        },
        vista)));
    // Without "conDisponibilidad" false the verifier is asked whether it could prompt: that
    // check touches the system's authentication agents, so it runs only when its answer is
    // shown.
    filas.push_back(fila(
        "modo_tpv_estado", M::asincrono, E::ninguna,
        [](Llamada& ll, std::optional<bool> con_disponibilidad) {
            return modo_tpv_estado(*ll.aplicacion, con_disponibilidad.value_or(true));
        },
        BanderaOpcional{"conDisponibilidad"}));
    // Leaving register mode waits for the person at the prompt, as long as they take.
    filas.push_back(
        de_una_en_una(fila(
                          "modo_tpv_fijar", M::asincrono, E::error_app,
                          [](Llamada& ll, bool activar, const Vista& v, const Cerrojo& c) {
                              auto ventana = v->ventana();
                              return modo_tpv_fijar(
                                  *ll.aplicacion, ventana ? ventana->get() : nullptr, *c, activar);
                          },
                          Bandera{"activar"}, vista, cerrojo),
                      std::string(verificacion_ya_abierta)));
    filas.push_back(fila(
        "quiosco_aplicar", M::sincrono, E::error_app,
        [](Llamada&, bool activo, const Vista& v) { return quiosco_aplicar(*v, activo); },
        Bandera{"activo"}, vista));
    filas.push_back(de_una_en_una(
        fila(
            "salir_modo_tpv", M::asincrono, E::error_app,
            [](Llamada& ll, bool desactivar, const Vista& v, const Cerrojo& c) {
                return salir_modo_tpv(*ll.aplicacion, *v, ll.documento, *c, desactivar);
            },
            Bandera{"desactivar"}, vista, cerrojo),
        std::string(verificacion_ya_abierta)));
    filas.push_back(fila(
        "salir_quiosco", M::sincrono, E::texto,
        [](Llamada& ll, const Vista& v) { return salir_quiosco(*ll.aplicacion, *v, ll.documento); },
        vista));
    return filas;
}

} // namespace quenlora
