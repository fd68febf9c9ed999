#pragma once
// URL parsing and serialisation (a WHATWG URL Standard subset) and the
// application/x-www-form-urlencoded codec.
//
// Follows the WHATWG URL Standard for parsing with an optional base, special schemes (http,
// https, ws, wss, ftp, file), non-special schemes with opaque hosts and opaque paths, IPv4 and
// IPv6 hosts, dot segments, the percent-encode sets and the getters' serialisations.
//
// Limits:
// - Hosts of special schemes must be ASCII after percent-decoding, and no label may start with
//   "xn--": both need IDNA (Unicode mapping and punycode), which is not implemented, so such
//   URLs are refused with an error even where a browser would accept them.
// - Input that is not valid UTF-8 is first decoded with U+FFFD in place of each bad sequence.
// - Parsing only: there are no setters, and only UTF-8 is used as the query encoding.
// - Where the standard has changed lately (the path set and "^", spaces in opaque
//   paths), the behaviour is that of the Node.js 20 URL class the tests compare with.
// - Validation errors that the standard does not treat as failures are not reported.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlora::url {

// The standard's percent-encode sets. From consulta on, each holds the one before it, except
// that only consulta_especial and formulario hold the apostrophe.
enum class Conjunto : std::uint8_t {
    control_c0,        // C0 controls and everything above U+007E
    fragmento,         // control_c0 + space " < > `
    consulta,          // control_c0 + space " # < >
    consulta_especial, // consulta + '
    ruta,              // consulta + ? ` { } (no ')
    usuario,           // ruta + / : ; = @ [ \ ] ^ |
    componente,        // usuario + $ % & + ,
    formulario,        // componente + ! ' ( ) ~
};

// Percent-encodes every byte of `texto` that is in the set (bytes of 0x80 and above always are).
// With `espacio_como_mas`, a space becomes "+" instead, as forms write it.
std::string codificar_porcentajes(std::string_view texto, Conjunto conjunto,
                                  bool espacio_como_mas = false);

// Replaces each "%" followed by two hex digits with that byte; any other "%" stays as it is.
// The result is bytes, not necessarily valid UTF-8.
std::string decodificar_porcentajes(std::string_view texto);

struct Par {
    std::string nombre;
    std::string valor;
    bool operator==(const Par&) const = default;
};

// application/x-www-form-urlencoded: "a=b&c=d", a space as "+", the rest by the form set.
std::string codificar_formulario(const std::vector<Par>& pares);

// Reads "a=b&c=d" into pairs in order: "+" is a space, percent sequences are decoded, invalid
// UTF-8 becomes U+FFFD, empty pieces between "&" are skipped, a piece without "=" has value "".
std::vector<Par> analizar_formulario(std::string_view texto);

// Parses a host as a URL of a special scheme (`especial`) or of another scheme reads it, and
// returns its serialisation: a lower-case domain, a dotted IPv4 address, a compressed IPv6
// address in brackets, or an opaque host percent-encoded. Refuses an empty special host.
std::expected<std::string, std::string> analizar_host(std::string_view entrada,
                                                      bool especial = true);

// A parsed URL; obtain one from analizar (a default-constructed Url is empty).
class Url {
  public:
    // The whole URL, as the standard serialises it.
    std::string href() const;
    // The scheme followed by ":", e.g. "https:".
    std::string protocolo() const { return esquema_ + ":"; }
    const std::string& usuario() const { return usuario_; }
    const std::string& contrasena() const { return contrasena_; }
    // Host name and, when not the scheme's default, ":port"; "" without host.
    std::string host() const;
    // Host name alone (an IPv6 address in brackets); "" without host.
    std::string nombre_host() const { return host_.value_or(""); }
    // The port as text; "" when absent or the scheme's default.
    std::string puerto() const;
    // Path, e.g. "/a/b", or the opaque path of URLs like "mailto:x@y".
    std::string ruta() const;
    // "?" and the query, or "" when the query is absent or empty.
    std::string consulta() const;
    // "#" and the fragment, or "" when the fragment is absent or empty.
    std::string fragmento() const;
    // "scheme://host[:port]" for http, https, ws, wss and ftp (and for blob URLs wrapping an
    // http or https URL); "null" for every other (opaque) origin, file URLs included.
    std::string origen() const;

    // Scheme in lower case, without ":".
    const std::string& esquema() const { return esquema_; }
    // The port number; nullopt when absent or the scheme's default.
    std::optional<std::uint16_t> numero_puerto() const { return puerto_; }
    // The host, serialised; nullopt when the URL has none (a present host may be "", as in
    // "file:///x").
    const std::optional<std::string>& host_crudo() const { return host_; }
    // Query without "?": nullopt when there is none, "" for a bare "?".
    const std::optional<std::string>& consulta_cruda() const { return consulta_; }
    // Fragment without "#": nullopt when there is none, "" for a bare "#".
    const std::optional<std::string>& fragmento_crudo() const { return fragmento_; }
    // The query read as a form ("a=b&c=d"), for callbacks and similar.
    std::vector<Par> parametros() const { return analizar_formulario(consulta_.value_or("")); }
    // http, https, ws, wss, ftp or file.
    bool es_especial() const;
    // True for URLs like "mailto:x@y" whose path is not a list of segments.
    bool tiene_ruta_opaca() const { return ruta_opaca_; }

    bool operator==(const Url& otra) const { return href() == otra.href(); }

  private:
    friend class Analizador;

    std::string esquema_;
    std::string usuario_;
    std::string contrasena_;
    std::optional<std::string> host_;
    std::optional<std::uint16_t> puerto_;
    bool ruta_opaca_ = false;
    std::string opaca_;                  // the path when ruta_opaca_
    std::vector<std::string> segmentos_; // the path otherwise
    std::optional<std::string> consulta_;
    std::optional<std::string> fragmento_;
};

// Parses an absolute URL, or a reference relative to `base`.
std::expected<Url, std::string> analizar(std::string_view entrada);
std::expected<Url, std::string> analizar(std::string_view entrada, const Url& base);
std::expected<Url, std::string> analizar(std::string_view entrada, std::string_view base);

// Parses an HTTP request target in origin form ("/callback?code=a&state=b") against the base
// the server listens on ("http://127.0.0.1:4321"). Refuses targets that do not start with a
// single "/" or that hold a "#", blanks or control bytes, so a crafted target can neither name
// another host nor be read differently from what the client sent.
std::expected<Url, std::string> analizar_destino(std::string_view destino, const Url& base);

} // namespace quenlora::url
