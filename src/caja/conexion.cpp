/*
 * Reads and writes the printer connection, a variant tagged by "tipo", either as an object or as
 * an array whose first element is the tag. The Clase traits tie each kind's tag, record name and
 * single text field together for both reading and writing. Listing offers the print queues first,
 * then the serial ports. Validation re-lists them on every call to check a connection. Sending
 * validates first, then writes a raw queue job or writes straight to the port, turning each
 * platform failure step into its fixed Spanish text.
 */
#include "caja/conexion.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "base/ascii.hpp"
#include "base/json_registro.hpp"
#include "base/utf8.hpp"

namespace quenlora {
namespace {

// Each kind: its tag, the record name the reader's texts use, and its one text field (none for
// the test-output kind).
template <class K> struct Clase;
template <> struct Clase<Cola> {
    static constexpr std::string_view tipo = "cola";
    static constexpr std::string_view registro = "variant ConexionImpresora::Cola";
    static constexpr std::string_view campo = "nombre";
    static constexpr auto miembro = &Cola::nombre;
};
template <> struct Clase<Com> {
    static constexpr std::string_view tipo = "com";
    static constexpr std::string_view registro = "variant ConexionImpresora::Com";
    static constexpr std::string_view campo = "puerto";
    static constexpr auto miembro = &Com::puerto;
};
// Each tag here must also be tested in leer_etiquetada, which has one branch per kind;
// conexion_a_json writes these same tags back.
template <> struct Clase<UsbAndroid> {
    static constexpr std::string_view tipo = "usb_android";
    static constexpr std::string_view registro = "variant ConexionImpresora::UsbAndroid";
    static constexpr std::string_view campo = "dispositivo";
    static constexpr auto miembro = &UsbAndroid::dispositivo;
};
template <> struct Clase<BluetoothAndroid> {
    static constexpr std::string_view tipo = "bluetooth_android";
    static constexpr std::string_view registro = "variant ConexionImpresora::BluetoothAndroid";
    static constexpr std::string_view campo = "direccion";
    static constexpr auto miembro = &BluetoothAndroid::direccion;
};

using Leida = std::expected<ConexionImpresora, std::string>;

// `campos` is the tagged object itself (its "tipo" names no field and is skipped) or the
// array's elements after the tag.
template <class K, class Campos> Leida leer_clase(const Campos& campos) {
    // The kind starts value-initialised and its one field is filled by the reader callback through
    // the member pointer.
    K k{};
    const std::array<json::Campo, 1> esquema = {{{Clase<K>::campo}}};
    auto r = [&] {
        // The index is unused: the schema has a single field, so every call is for that field.
        auto leer = [&](std::size_t, const Json& v) {
            return json::guardar_en(json::como_texto(v), k.*Clase<K>::miembro);
        };
        // The object form reads by key; a span of the array's elements after the tag goes through
        // the list reader instead.
        if constexpr (std::is_same_v<Campos, Json>)
            return json::leer_registro(campos, Clase<K>::registro, esquema, leer);
        else
            return json::leer_registro_en_lista(campos, Clase<K>::registro, esquema, leer);
    }();
    // The reader's error text is passed on unchanged.
    if (!r) return std::unexpected(r.error());
    return ConexionImpresora(std::move(k));
}

template <class Campos> Leida leer_etiquetada(const Json& etiqueta, const Campos& campos) {
    // A tag that is not a string, such as 5 or null, is refused before any comparison.
    if (!etiqueta.is_string())
        return std::unexpected(json::tipo_invalido(etiqueta, "variant identifier"));
    const auto& tipo = etiqueta.get_ref<const std::string&>();
    if (tipo == Clase<Cola>::tipo) return leer_clase<Cola>(campos);
    if (tipo == Clase<Com>::tipo) return leer_clase<Com>(campos);
    if (tipo == Clase<UsbAndroid>::tipo) return leer_clase<UsbAndroid>(campos);
    if (tipo == Clase<BluetoothAndroid>::tipo) return leer_clase<BluetoothAndroid>(campos);
    // This kind has no field, so the remaining keys or elements are never read: ["archivo_prueba",
    // "x"] still reads.
    if (tipo == "archivo_prueba") return ConexionImpresora(ArchivoPrueba{});
    return std::unexpected("unknown variant `" + tipo +
                           "`, expected one of `cola`, `com`, `usb_android`, "
                           "`bluetooth_android`, `archivo_prueba`");
}

// 1 to `maximo` characters, none of them a control character.
bool texto_limpio(std::string_view texto, std::size_t maximo, bool en_bytes) {
    // Empty or invalid UTF-8 fails here, so contar and leer below only ever see valid text.
    if (texto.empty() || !utf8::es_valido(texto)) return false;
    // "Épson" is 6 bytes but 5 characters: with maximo 5 it passes when counted in characters and
    // fails when counted in bytes.
    const std::size_t largo = en_bytes ? texto.size() : utf8::contar(texto);
    if (largo > maximo) return false;
    // The loop has no step of its own; utf8::leer must advance pos past each character it decodes.
    for (std::size_t pos = 0; pos < texto.size();)
        if (utf8::es_control(utf8::leer(texto, pos))) return false;
    return true;
}

// A serial device as the system names it: "/dev/", the name of a serial family and the
// device number in decimal.
bool nombre_de_puerto_valido(std::string_view puerto) {
    // "/dev/ttyUSB0" becomes "ttyUSB0"; a family "ttyUSB" would leave "0", one digit, which
    // passes, while "/dev/ttyUSB" alone leaves nothing and fails.
    constexpr std::string_view carpeta = "/dev/";
    if (!puerto.starts_with(carpeta)) return false;
    puerto.remove_prefix(carpeta.size());
    return std::any_of(familias_de_puertos_serie.begin(), familias_de_puertos_serie.end(),
                       [&](std::string_view familia) {
                           if (!puerto.starts_with(familia)) return false;
                           const auto numero = puerto.substr(familia.size());
                           // The number may have 1 to 4 decimal digits, with nothing after them.
                           return !numero.empty() && numero.size() <= 4 &&
                                  std::all_of(numero.begin(), numero.end(),
                                              [](char c) { return ascii::es_cifra(c); });
                       });
}

// Six pairs of hexadecimal digits joined by colons.
bool direccion_bluetooth_valida(std::string_view d) {
    // 17 characters are 6 pairs of 2 plus 5 colons; positions 2, 5, 8, 11 and 14 must be ':', as
    // in "AA:BB:CC:DD:EE:FF".
    if (d.size() != 17) return false;
    for (std::size_t i = 0; i < d.size(); ++i) {
        const bool separador = i % 3 == 2;
        if (separador ? d[i] != ':' : !ascii::es_hex(d[i])) return false;
    }
    return true;
}

std::string texto_de_envio_por_puerto(const FalloDePuerto& fallo, const std::string& puerto) {
    // Only the opening and writing texts carry the platform's detail; writing breaks out to the
    // shared return below the switch.
    switch (fallo.paso) {
    case FalloDePuerto::Paso::abrir:
        return "No se pudo abrir " + puerto + ": " + fallo.detalle;
    case FalloDePuerto::Paso::leer_configuracion:
        return "No se pudo leer la configuración de " + puerto;
    case FalloDePuerto::Paso::configurar:
        return "No se pudo configurar " + puerto + " a 9600 8N1";
    case FalloDePuerto::Paso::escribir:
        break;
    }
    return "No se pudo enviar la impresión por " + puerto + ": " + fallo.detalle;
}

// Records that the queues are missing because the print service was unreachable, so validation can
// tell "no service" from "queue gone".
struct Enumeracion {
    std::vector<ImpresoraDisponible> lista;
    bool sin_servicio_de_colas = false;
};

// The queues, then the serial ports. A print service that cannot be reached leaves no queues
// but is no failure: a machine with only a serial printer must still offer that one.
std::expected<Enumeracion, std::string> enumerar(ColasDeImpresion& colas, PuertosSerie& puertos) {
    Enumeracion e;
    auto nombres = colas.listar();
    // Any other queue-listing failure ends the whole enumeration with the fixed text.
    if (!nombres && !nombres.error().sin_servicio)
        return std::unexpected(std::string(impresoras_no_enumeradas));
    e.sin_servicio_de_colas = !nombres;
    if (nombres)
        for (auto& nombre : *nombres)
            e.lista.push_back({"cola", nombre, nombre});
    auto serie = listar_puertos_serie(puertos);
    // A serial-listing failure also fails the enumeration, so queues alone are never returned.
    if (!serie) return std::unexpected(std::move(serie.error()));
    for (auto& puerto : *serie)
        e.lista.push_back({"com", "Puerto serie " + puerto, puerto});
    return e;
}

std::string texto_de_trabajo(const FalloDeTrabajo& fallo) {
    // Only the write step falls through to the shared return below the switch.
    switch (fallo.paso) {
    case FalloDeTrabajo::Paso::abrir:
        return std::string(impresora_no_abierta);
    case FalloDeTrabajo::Paso::iniciar:
        return std::string(trabajo_no_iniciado);
    case FalloDeTrabajo::Paso::escribir:
        break;
    }
    return std::string(bytes_no_aceptados);
}

} // namespace

std::expected<ConexionImpresora, std::string> leer_conexion_impresora(const Json& valor) {
    if (valor.is_object()) {
        // "tipo" may sit anywhere among the keys; the whole object is passed on as the fields.
        const auto it = valor.find("tipo");
        if (it == valor.end()) return std::unexpected(json::campo_ausente("tipo"));
        return leer_etiquetada(*it, valor);
    }
    if (valor.is_array()) {
        // An empty array is reported as a missing "tipo", as for an object without one. ["com",
        // "/dev/ttyS0"] gives the tag "com" and the fields ["/dev/ttyS0"].
        if (valor.empty()) return std::unexpected(json::campo_ausente("tipo"));
        const std::span<const Json> elementos = valor.get_ref<const Json::array_t&>();
        return leer_etiquetada(elementos.front(), elementos.subspan(1));
    }
    return std::unexpected(json::tipo_invalido(valor, "internally tagged enum ConexionImpresora"));
}

Json conexion_a_json(const ConexionImpresora& conexion) {
    return std::visit(
        []<class K>(const K& k) {
            Json j = Json::object();
            if constexpr (std::is_same_v<K, ArchivoPrueba>) {
                j["tipo"] = "archivo_prueba";
            } else {
                // The field key is a string_view, so it is turned into a std::string for indexing.
                j["tipo"] = Clase<K>::tipo;
                j[std::string(Clase<K>::campo)] = k.*Clase<K>::miembro;
            }
            return j;
        },
        conexion);
}

Json impresoras_a_json(const std::vector<ImpresoraDisponible>& impresoras) {
    Json lista = Json::array();
    for (const auto& i : impresoras)
        lista.push_back(Json{{"tipo", i.tipo}, {"nombre", i.nombre}, {"id", i.id}});
    return lista;
}

std::expected<std::vector<std::string>, std::string> listar_puertos_serie(PuertosSerie& puertos) {
    auto lista = puertos.listar();
    if (!lista)
        return std::unexpected("El sistema no pudo enumerar los puertos serie (error " +
                               lista.error() + ")");
    return std::move(*lista);
}

std::expected<std::vector<ImpresoraDisponible>, std::string>
enumerar_impresoras(ColasDeImpresion& colas, PuertosSerie& puertos) {
    auto enumeradas = enumerar(colas, puertos);
    if (!enumeradas) return std::unexpected(std::move(enumeradas.error()));
    // The no-service flag is dropped here; only validation uses it.
    return std::move(enumeradas->lista);
}

bool cola_listada(const std::vector<ImpresoraDisponible>& impresoras, std::string_view nombre) {
    return std::any_of(impresoras.begin(), impresoras.end(), [&](const ImpresoraDisponible& i) {
        // Only queue entries count: a serial entry whose id equals the name does not match.
        return i.tipo == "cola" && i.id == nombre;
    });
}

bool puerto_listado(const std::vector<std::string>& puertos, std::string_view puerto) {
    return std::find(puertos.begin(), puertos.end(), puerto) != puertos.end();
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::expected<void, std::string> validar_conexion_impresora(const ConexionImpresora& conexion,
                                                            ColasDeImpresion& colas,
                                                            PuertosSerie& puertos) {
    using Error = std::unexpected<std::string>;
    auto rechazo = [](std::string_view texto) { return Error(std::string(texto)); };
    return std::visit(
        [&]<class K>(const K& k) -> std::expected<void, std::string> {
            if constexpr (std::is_same_v<K, Cola>) {
                // Queue names are limited to 180 characters, counted as characters, while USB
                // devices below are limited to 80 bytes.
                if (!texto_limpio(k.nombre, 180, false)) return rechazo(nombre_no_valido);
                // This enumerates the serial ports as well, so a failing port listing also refuses
                // a queue.
                auto enumeradas = enumerar(colas, puertos);
                if (!enumeradas) return Error(std::move(enumeradas.error()));
                if (cola_listada(enumeradas->lista, k.nombre)) return {};
                // Without the print service no queue can be seen, so none can be said gone.
                return rechazo(enumeradas->sin_servicio_de_colas
                                   ? servicio_de_impresion_sin_respuesta
                                   : impresora_no_disponible);
            } else if constexpr (std::is_same_v<K, Com>) {
                if (!nombre_de_puerto_valido(k.puerto)) return rechazo(puerto_no_valido);
                auto lista = listar_puertos_serie(puertos);
                if (!lista) return Error(std::move(lista.error()));
                // The port must match a listed device path exactly.
                if (!puerto_listado(*lista, k.puerto)) return rechazo(puerto_no_disponible);
                return {};
            } else if constexpr (std::is_same_v<K, UsbAndroid>) {
                // The Android kinds are always refused; the check only chooses which text the page
                // sees.
                return rechazo(texto_limpio(k.dispositivo, 80, true) ? usb_en_android
                                                                     : usb_no_valido);
            } else if constexpr (std::is_same_v<K, BluetoothAndroid>) {
                return rechazo(direccion_bluetooth_valida(k.direccion) ? bluetooth_en_android
                                                                       : bluetooth_no_valido);
            } else {
                // The test-file kind is always refused.
                return rechazo(archivo_solo_en_depuracion);
            }
        },
        conexion);
}

std::expected<void, std::string> enviar_a_impresora(const ConexionImpresora& conexion,
                                                    std::string_view bytes, ColasDeImpresion& colas,
                                                    PuertosSerie& puertos) {
    // Validating again right before sending refuses a printer that disappeared after it was
    // chosen, before any byte is written.
    if (auto v = validar_conexion_impresora(conexion, colas, puertos); !v) return v;
    if (const auto* cola = std::get_if<Cola>(&conexion)) {
        // The whole stream goes as one raw job, so the queue receives the bytes as they are.
        auto r = colas.imprimir_en_bruto(cola->nombre, nombre_de_trabajo, bytes);
        if (!r) return std::unexpected(texto_de_trabajo(r.error()));
        return {};
    }
    const auto& com = std::get<Com>(conexion); // the other kinds never pass the check
    auto r = puertos.escribir(com.puerto, bytes);
    if (!r) return std::unexpected(texto_de_envio_por_puerto(r.error(), com.puerto));
    return {};
}

} // namespace quenlora
