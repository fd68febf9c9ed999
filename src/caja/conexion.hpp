#pragma once
// The printer connection the till page chooses, the printers offered to it, the check of a
// connection against what the machine offers right now, and sending a byte stream. Nothing is
// kept between calls: every list, check and send asks the system afresh.

#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.hpp"
#include "plataforma/impresoras.hpp"
#include "plataforma/puertos_serie.hpp"

namespace quenlora {

struct Cola {
    std::string nombre;
    bool operator==(const Cola&) const = default;
};
struct Com {
    std::string puerto;
    bool operator==(const Com&) const = default;
};
// Three kinds this program never serves; the record still reads them so that they can be
// refused with the text that says where they are served.
struct UsbAndroid {
    std::string dispositivo;
    bool operator==(const UsbAndroid&) const = default;
};
struct BluetoothAndroid {
    std::string direccion;
    bool operator==(const BluetoothAndroid&) const = default;
};
struct ArchivoPrueba {
    bool operator==(const ArchivoPrueba&) const = default;
};

// Tagged by "tipo": "cola", "com", "usb_android", "bluetooth_android", "archivo_prueba".
using ConexionImpresora = std::variant<Cola, Com, UsbAndroid, BluetoothAndroid, ArchivoPrueba>;

// An object with "tipo" anywhere among its keys (unknown keys skipped), or an array of the tag
// and the field. The error is the reader's description of the first fault.
std::expected<ConexionImpresora, std::string> leer_conexion_impresora(const Json& valor);
// "tipo" first, then the kind's field.
Json conexion_a_json(const ConexionImpresora& conexion);

struct ImpresoraDisponible {
    std::string tipo; // "cola" or "com"
    std::string nombre;
    std::string id;
    bool operator==(const ImpresoraDisponible&) const = default;
};
Json impresoras_a_json(const std::vector<ImpresoraDisponible>& impresoras);

inline constexpr std::string_view nombre_de_trabajo = "Facturación TPV";

inline constexpr std::string_view impresoras_no_enumeradas =
    "El sistema no pudo enumerar las impresoras";
inline constexpr std::string_view nombre_no_valido = "Nombre de impresora no válido";
inline constexpr std::string_view impresora_no_disponible = "La impresora ya no está disponible";
inline constexpr std::string_view servicio_de_impresion_sin_respuesta =
    "El servicio de impresión no responde";
inline constexpr std::string_view puerto_no_valido =
    "El puerto debe ser /dev/ttyS, /dev/ttyAMA, /dev/ttyUSB, /dev/ttyACM o /dev/rfcomm seguido "
    "de su número";
inline constexpr std::string_view puerto_no_disponible = "El puerto serie ya no está disponible";
inline constexpr std::string_view usb_en_android = "El USB directo está disponible en Android";
inline constexpr std::string_view usb_no_valido = "Dispositivo USB no válido";
inline constexpr std::string_view bluetooth_en_android = "Bluetooth SPP está disponible en Android";
inline constexpr std::string_view bluetooth_no_valido = "Dirección Bluetooth no válida";
inline constexpr std::string_view archivo_solo_en_depuracion =
    "El archivo de prueba solo existe en depuración";
inline constexpr std::string_view impresora_no_abierta = "No se pudo abrir la impresora";
inline constexpr std::string_view trabajo_no_iniciado = "El sistema no pudo iniciar el trabajo RAW";
inline constexpr std::string_view bytes_no_aceptados = "La impresora no aceptó todos los bytes";

// The machine's serial ports, in the system's order.
std::expected<std::vector<std::string>, std::string> listar_puertos_serie(PuertosSerie& puertos);

// The print queues, then one entry per serial port.
std::expected<std::vector<ImpresoraDisponible>, std::string>
enumerar_impresoras(ColasDeImpresion& colas, PuertosSerie& puertos);

// Byte-for-byte comparisons, letter case included.
bool cola_listada(const std::vector<ImpresoraDisponible>& impresoras, std::string_view nombre);
bool puerto_listado(const std::vector<std::string>& puertos, std::string_view puerto);

// Nothing when the connection may be used now, else the text that says why not.
std::expected<void, std::string> validar_conexion_impresora(const ConexionImpresora& conexion,
                                                            ColasDeImpresion& colas,
                                                            PuertosSerie& puertos);

// Checks the connection afresh, then hands every byte over: a queue as one raw job named
// `nombre_de_trabajo`, a port written directly. The error is the first failure's text.
std::expected<void, std::string> enviar_a_impresora(const ConexionImpresora& conexion,
                                                    std::string_view bytes, ColasDeImpresion& colas,
                                                    PuertosSerie& puertos);

} // namespace quenlora
