/*
 * Parses URL text into a Url, writes a Url back out as text, and percent-encodes and decodes text,
 * including HTML form bodies. Analizador makes the input valid UTF-8 and removes the bytes that
 * recortar cuts away, then drops every tab and line break. It then feeds `paso` one byte at a
 * time, followed by the end marker `fin`, and each state of the machine fills the fields of
 * `url_`. The step helper `ir` changes the state and can move the cursor back so that another
 * state reads the same bytes again. The Url accessors rebuild text from those fields, and
 * `analizar_destino` screens a request target before it is parsed against a base.
 */
#include "base/url.hpp"

#include <array>
#include <utility>

#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace quenlora::url {
namespace {

using namespace ascii;

// Tells whether byte `b` must be written as %XX in `conjunto`. Each test applies to every set at
// or after the named one in the enum's order, so a byte listed for one set is also encoded in
// every set after it. The fragment set and the apostrophe are checked on their own. Example: '{'
// in Conjunto::ruta fails the earlier tests, is found in "?`{}", and desde(ruta) is true, so it is
// encoded.
bool en_conjunto(unsigned char b, Conjunto conjunto) {
    const auto ch = static_cast<char>(b);
    // Control bytes and bytes outside printable ASCII, which includes every byte of a multibyte
    // UTF-8 sequence, are encoded in every set.
    if (!es_imprimible(b)) return true;
    const auto n = static_cast<int>(conjunto);
    const auto desde = [n](Conjunto c) { return n >= static_cast<int>(c); };
    if (conjunto == Conjunto::fragmento) return std::string_view(" \"<>`").contains(ch);
    if (std::string_view(" \"#<>").contains(ch) && desde(Conjunto::consulta)) return true;
    // Only these two sets hold the apostrophe; the path and user information sets do not.
    if (b == '\'')
        return conjunto == Conjunto::consulta_especial || conjunto == Conjunto::formulario;
    if (std::string_view("?`{}").contains(ch) && desde(Conjunto::ruta)) return true;
    if (std::string_view("/:;=@[\\]^|").contains(ch) && desde(Conjunto::usuario)) return true;
    if (std::string_view("$%&+,").contains(ch) && desde(Conjunto::componente)) return true;
    return std::string_view("!'()~").contains(ch) && desde(Conjunto::formulario);
}

// Appends `b` to `d` either as it is or as '%' followed by two uppercase hex digits. Example: 0xE9
// gives 0xE9 >> 4 = 14 and 0xE9 & 0xF = 9, so it is written as "%E9".
void anadir_codificado(std::string& d, unsigned char b, Conjunto conjunto) {
    if (!en_conjunto(b, conjunto)) {
        d.push_back(static_cast<char>(b));
        return;
    }
    constexpr std::string_view cifras = "0123456789ABCDEF";
    d.push_back('%');
    d.push_back(cifras[b >> 4]);
    d.push_back(cifras[b & 0xF]);
}

// Special schemes and their default ports (0 for file, which has none).
struct Especial {
    std::string_view esquema;
    std::uint16_t puerto;
};
// Looked up by exact, lowercase match. The parser lowercases a scheme before it stores it.
constexpr std::array<Especial, 6> especiales{
    {{"ftp", 21}, {"file", 0}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}}};

const Especial* especial(std::string_view esquema) {
    for (const auto& e : especiales)
        if (e.esquema == esquema) return &e;
    return nullptr;
}

// Splits `t` on every separator and keeps the empty pieces. Example: "a&&b" gives "a", "", "b",
// and empty input gives one empty piece. The last piece uses npos minus `desde` as its length,
// which makes substr take the rest of the text.
std::vector<std::string_view> partir(std::string_view t, char separador) {
    std::vector<std::string_view> partes;
    for (std::size_t desde = 0;;) {
        const auto hasta = t.find(separador, desde);
        partes.push_back(t.substr(desde, hasta - desde));
        if (hasta == std::string_view::npos) return partes;
        desde = hasta + 1;
    }
}

// Windows drive letters ("C:", "C|") and dot segments, as paths meet them.

bool es_letra_unidad(std::string_view t) {
    return t.size() == 2 && es_letra(static_cast<unsigned char>(t[0])) &&
           (t[1] == ':' || t[1] == '|');
}
bool es_letra_unidad_normal(std::string_view t) {
    return es_letra_unidad(t) && t[1] == ':';
}
// "C:" counts only when it is the whole text or is followed by a slash, backslash, '?' or '#'.
// Example: "C:/x" counts and "C:x" does not.
bool empieza_con_letra_unidad(std::string_view t) {
    return t.size() >= 2 && es_letra_unidad(t.substr(0, 2)) &&
           (t.size() == 2 || std::string_view("/\\?#").contains(t[2]));
}
bool es_punto(std::string_view s) {
    return s == "." || iguales_sin_mayusculas(s, "%2e");
}
// Matches "..", where either dot or both may be written as %2e in any case.
bool es_dos_puntos(std::string_view s) {
    return s == ".." || iguales_sin_mayusculas(s, ".%2e") || iguales_sin_mayusculas(s, "%2e.") ||
           iguales_sin_mayusculas(s, "%2e%2e");
}

} // namespace

// With `espacio_como_mas` set, a space becomes '+' before any encoding, so it is never written as
// %20.
std::string codificar_porcentajes(std::string_view texto, Conjunto conjunto,
                                  bool espacio_como_mas) {
    std::string salida;
    salida.reserve(texto.size());
    for (const char c : texto) {
        if (espacio_como_mas && c == ' ')
            salida.push_back('+');
        else
            anadir_codificado(salida, static_cast<unsigned char>(c), conjunto);
    }
    return salida;
}

// Only a '%' followed by two hex digits is decoded, and anything else is copied as it is. Example:
// "a%2Fb" gives "a/b", while "%zz" and a trailing "%4" stay unchanged. The bytes produced are not
// checked to be valid UTF-8.
std::string decodificar_porcentajes(std::string_view t) {
    std::string salida;
    salida.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '%' && i + 2 < t.size() && es_hex(static_cast<unsigned char>(t[i + 1])) &&
            es_hex(static_cast<unsigned char>(t[i + 2]))) {
            salida.push_back(
                static_cast<char>(valor_hex(static_cast<unsigned char>(t[i + 1])) * 16 +
                                  valor_hex(static_cast<unsigned char>(t[i + 2]))));
            i += 2;
        } else {
            salida.push_back(t[i]);
        }
    }
    return salida;
}

// Joins the pairs as name=value with '&' between them, so an empty list gives an empty string. An
// empty name or value still writes its '='.
std::string codificar_formulario(const std::vector<Par>& pares) {
    std::string salida;
    for (const auto& par : pares) {
        if (!salida.empty()) salida += '&';
        // Text that is not valid UTF-8 is first made so, as the standard encodes scalar values.
        salida += codificar_porcentajes(utf8::decodificar_con_perdida(par.nombre),
                                        Conjunto::formulario, true);
        salida += '=';
        salida += codificar_porcentajes(utf8::decodificar_con_perdida(par.valor),
                                        Conjunto::formulario, true);
    }
    return salida;
}

// Pieces are split on '&' only. Empty pieces are skipped, and a piece with no '=' gets an empty
// value. Example: "a=1&&b" gives the pairs (a, 1) and (b, "").
std::vector<Par> analizar_formulario(std::string_view texto) {
    std::vector<Par> pares;
    // '+' becomes a space before percent-decoding, so an encoded "%2B" comes out as a literal '+'.
    const auto leer = [](std::string_view t) {
        std::string s(t);
        for (char& c : s)
            if (c == '+') c = ' ';
        return utf8::decodificar_con_perdida(decodificar_porcentajes(s));
    };
    for (const auto pieza : partir(texto, '&')) {
        if (pieza.empty()) continue;
        const auto igual = pieza.find('=');
        pares.push_back({leer(pieza.substr(0, igual)),
                         igual == std::string_view::npos ? "" : leer(pieza.substr(igual + 1))});
    }
    return pares;
}

// The parser's state machine. Named outside the unnamed namespace so Url can befriend it.
class Analizador {
  public:
    // Tabs and line breaks are removed anywhere in the input, not only at its ends.
    Analizador(std::string_view entrada, const Url* base) : base_(base) {
        std::string t = utf8::es_valido(entrada) ? std::string(entrada)
                                                 : utf8::decodificar_con_perdida(entrada);
        for (const char c : recortar(t, es_control_o_espacio))
            if (c != '\t' && c != '\n' && c != '\r') in_.push_back(c);
    }

    // The loop runs `p_` through `n` inclusive and feeds `fin` once the input is used up. The end
    // check comes after the step because a state may move `p_` back, even at the end, to read
    // bytes again. Example: "abc" with no ':' reaches `fin` in the esquema state, which rewinds
    // `p_` to -1, and reading restarts at index 0.
    std::expected<Url, std::string> ejecutar() {
        const auto n = static_cast<std::ptrdiff_t>(in_.size());
        for (;; ++p_) {
            const int c = p_ < n ? static_cast<unsigned char>(in_[p_]) : fin;
            if (auto error = paso(c)) return std::unexpected(std::move(*error));
            if (p_ >= n) return std::move(url_);
        }
    }

  private:
    enum class Estado : std::uint8_t {
        inicio_esquema,
        esquema,
        sin_esquema,
        especial_relativa_o_autoridad,
        ruta_o_autoridad,
        relativa,
        barra_relativa,
        barras_autoridad_especial,
        ignorar_barras,
        autoridad,
        host,
        puerto,
        archivo,
        barra_archivo,
        host_archivo,
        inicio_ruta,
        ruta,
        ruta_opaca,
        consulta,
        fragmento
    };
    using Fallo = std::optional<std::string>; // why the input is refused, if it is

    // The cleaned input. Every state reads it through `p_`.
    std::string in_;
    const Url* base_;
    Url url_;
    Estado estado_ = Estado::inicio_esquema;
    // Bytes gathered for the piece being read: a scheme, user information, host, port, path
    // segment or query.
    std::string buf_;
    bool arroba_ = false;
    // True between '[' and ']', so that a ':' inside an IPv6 host is not taken for the start of a
    // port.
    bool corchetes_ = false;
    bool contrasena_vista_ = false;
    std::ptrdiff_t p_ = 0;

    std::string_view desde_aqui() const { return std::string_view(in_).substr(p_); }
    // The bytes after the current one. It is called only while the current byte is a real byte and
    // not `fin`.
    std::string_view resto() const { return std::string_view(in_).substr(p_ + 1); }
    bool base_es_archivo() const { return base_ && base_->esquema_ == "file"; }

    // Moves to a state; `mover` -1 reads the current byte again in that state.
    Fallo ir(Estado estado, std::ptrdiff_t mover = 0) {
        estado_ = estado;
        p_ += mover;
        return std::nullopt;
    }
    Fallo abrir_consulta() {
        url_.consulta_ = "";
        return ir(Estado::consulta);
    }
    Fallo abrir_fragmento() {
        url_.fragmento_ = "";
        return ir(Estado::fragmento);
    }
    void copiar_autoridad() {
        url_.usuario_ = base_->usuario_;
        url_.contrasena_ = base_->contrasena_;
        url_.host_ = base_->host_;
        url_.puerto_ = base_->puerto_;
    }
    // Drops the last segment, but a file URL keeps its drive letter ("C:").
    void acortar() {
        auto& s = url_.segmentos_;
        // Example: a file URL whose segments are only ["C:"] keeps them when ".." is met.
        if (url_.esquema_ == "file" && s.size() == 1 && es_letra_unidad_normal(s[0])) return;
        if (!s.empty()) s.pop_back();
    }
    Fallo poner_host(bool especial_) {
        auto host = analizar_host(buf_, especial_);
        if (!host) return host.error();
        url_.host_ = std::move(*host);
        buf_.clear();
        return std::nullopt;
    }
    Fallo poner_puerto() {
        unsigned numero = 0;
        for (const char d : buf_) {
            numero = numero * 10 + static_cast<unsigned>(d - '0');
            if (numero > 65535) return "port out of range";
        }
        const auto* e = especial(url_.esquema_);
        if (e && e->puerto != 0 && e->puerto == numero)
            url_.puerto_.reset();
        else
            url_.puerto_ = static_cast<std::uint16_t>(numero);
        buf_.clear();
        return std::nullopt;
    }
    // The user information before the last "@" read so far; earlier "@"s belong to it.
    void poner_usuario() {
        // Each new '@' means the one before it belonged to the user information. That earlier '@'
        // is put back as "%40" in front of the bytes read since. Example: "a@b@h" stores "a" first
        // and then continues with "%40b".
        if (arroba_) buf_.insert(0, "%40");
        arroba_ = true;
        for (const char u : buf_) {
            // Only the first ':' splits the user name from the password. Any later ':' is kept and
            // encoded in the password.
            if (u == ':' && !contrasena_vista_) {
                contrasena_vista_ = true;
                continue;
            }
            auto& destino = contrasena_vista_ ? url_.contrasena_ : url_.usuario_;
            anadir_codificado(destino, static_cast<unsigned char>(u), Conjunto::usuario);
        }
        buf_.clear();
    }
    // A path segment ends: dot segments move up or stay, others are added.
    void cerrar_segmento(bool barra) {
        // When the segment ends at the end of the input or at '?' or '#', not at a slash, an empty
        // segment is added so the path still ends in "/". Example: segments [a, b] with ".." at
        // the end become [a] and then [a, ""], giving "/a/".
        if (es_dos_puntos(buf_)) {
            acortar();
            if (!barra) url_.segmentos_.emplace_back();
        } else if (es_punto(buf_)) {
            if (!barra) url_.segmentos_.emplace_back();
        } else {
            // Only the first segment of a file URL can be a drive letter, and "C|" is stored as
            // "C:".
            if (url_.esquema_ == "file" && url_.segmentos_.empty() && es_letra_unidad(buf_))
                buf_[1] = ':';
            url_.segmentos_.push_back(buf_);
        }
        buf_.clear();
    }

    // Kept whole: the parser's states, one case each, in the order the URL standard walks them.
    // NOLINTNEXTLINE(readability-function-cognitive-complexity)
    Fallo paso(int c) {
        using enum Estado;
        // Worked out again at each step, because the scheme can be set partway through the input.
        const bool esp = url_.es_especial();
        const bool barra = c == '/' || (esp && c == '\\');
        // True when the current piece of the URL ends here.
        const bool corte = c == fin || barra || c == '?' || c == '#';
        const char b = static_cast<char>(c);
        switch (estado_) {
        case inicio_esquema:
            if (!es_letra(c)) return ir(sin_esquema, -1);
            buf_ += a_minuscula(b);
            return ir(esquema);
        case esquema:
            if (es_alfanumerico(c) || c == '+' || c == '-' || c == '.') {
                buf_ += a_minuscula(b);
                return std::nullopt;
            }
            if (c != ':') { // not a scheme after all: read it all again as a relative reference
                buf_.clear();
                // This sets `p_` to -1, so after the loop's increment the whole input is read
                // again from index 0.
                return ir(sin_esquema, -1 - p_);
            }
            url_.esquema_ = std::exchange(buf_, {});
            if (url_.esquema_ == "file") return ir(archivo);
            if (url_.es_especial()) {
                const bool misma = base_ && base_->esquema_ == url_.esquema_;
                return ir(misma ? especial_relativa_o_autoridad : barras_autoridad_especial);
            }
            // Example: for "foo:/x", the '/' after ':' is skipped. Then 'x' is read again in the
            // path state, and the path becomes "/x".
            if (resto().starts_with('/')) return ir(ruta_o_autoridad, 1);
            url_.ruta_opaca_ = true;
            return ir(ruta_opaca);
        case sin_esquema:
            // A base with an opaque path can only take a reference that is just a fragment.
            if (!base_ || (base_->ruta_opaca_ && c != '#'))
                return "relative URL without a base it can resolve against";
            url_.esquema_ = base_->esquema_;
            // The reference is read again from its first byte in a state that fills the gaps from
            // the base.
            if (!base_->ruta_opaca_) return ir(base_es_archivo() ? archivo : relativa, -1);
            url_.ruta_opaca_ = true;
            url_.opaca_ = base_->opaca_;
            url_.consulta_ = base_->consulta_;
            return abrir_fragmento();
        case especial_relativa_o_autoridad:
            if (c == '/' && resto().starts_with('/')) return ir(ignorar_barras, 1);
            return ir(relativa, -1);
        case ruta_o_autoridad:
            return c == '/' ? ir(autoridad) : ir(ruta, -1);
        case relativa:
            if (barra) return ir(barra_relativa);
            // A reference with no slash keeps the base's authority, path and query, and each later
            // byte replaces part of them.
            copiar_autoridad();
            url_.segmentos_ = base_->segmentos_;
            url_.consulta_ = base_->consulta_;
            if (c == '?') return abrir_consulta();
            if (c == '#') return abrir_fragmento();
            if (c == fin) return std::nullopt;
            url_.consulta_.reset();
            // A relative path replaces the last segment of the base path.
            acortar();
            return ir(ruta, -1);
        case barra_relativa:
            if (esp && (c == '/' || c == '\\')) return ir(ignorar_barras);
            if (c == '/') return ir(autoridad);
            copiar_autoridad();
            return ir(ruta, -1);
        case barras_autoridad_especial:
            return ir(ignorar_barras, c == '/' && resto().starts_with('/') ? 1 : -1);
        case ignorar_barras:
            return c == '/' || c == '\\' ? std::nullopt : ir(autoridad, -1);
        // The whole authority is buffered first, because only its last '@' ends the user
        // information.
        case autoridad:
            if (c == '@') {
                poner_usuario();
            } else if (corte) {
                if (arroba_ && buf_.empty()) return "user information without a host";
                const auto leido = static_cast<std::ptrdiff_t>(buf_.size());
                buf_.clear();
                return ir(host, -leido - 1); // the host is read again from its start
            } else {
                buf_ += b;
            }
            return std::nullopt;
        case host:
            if ((c == ':' && !corchetes_) || corte) {
                // An empty host is refused for special schemes and before a port. Other schemes
                // may have one.
                if (buf_.empty() && (esp || c == ':')) return "empty host";
                if (auto error = poner_host(esp)) return error;
                return c == ':' ? ir(puerto) : ir(inicio_ruta, -1);
            }
            if (c == '[') corchetes_ = true;
            if (c == ']') corchetes_ = false;
            buf_ += b;
            return std::nullopt;
        case puerto:
            if (es_cifra(c)) {
                buf_ += b;
                return std::nullopt;
            }
            if (!corte) return "invalid port";
            if (!buf_.empty())
                if (auto error = poner_puerto()) return error;
            return ir(inicio_ruta, -1);
        case archivo:
            url_.esquema_ = "file";
            // The empty host is set, not absent, so href still writes "//" for a file URL.
            url_.host_ = "";
            if (c == '/' || c == '\\') return ir(barra_archivo);
            if (!base_es_archivo()) return ir(ruta, -1);
            url_.host_ = base_->host_;
            url_.segmentos_ = base_->segmentos_;
            url_.consulta_ = base_->consulta_;
            if (c == '?') return abrir_consulta();
            if (c == '#') return abrir_fragmento();
            if (c == fin) return std::nullopt;
            url_.consulta_.reset();
            // A drive letter at the start of the reference replaces the base path instead of
            // resolving against it.
            if (empieza_con_letra_unidad(desde_aqui()))
                url_.segmentos_.clear();
            else
                acortar();
            return ir(ruta, -1);
        case barra_archivo:
            if (c == '/' || c == '\\') return ir(host_archivo);
            if (base_es_archivo()) {
                url_.host_ = base_->host_;
                const auto& s = base_->segmentos_;
                if (!empieza_con_letra_unidad(desde_aqui()) && !s.empty() &&
                    es_letra_unidad_normal(s[0]))
                    url_.segmentos_.push_back(s[0]);
            }
            return ir(ruta, -1);
        case host_archivo:
            if (!(c == fin || c == '/' || c == '\\' || c == '?' || c == '#')) {
                buf_ += b;
                return std::nullopt;
            }
            // "file://C:/x": the drive letter is the path's start, not a host.
            if (es_letra_unidad(buf_)) return ir(ruta, -1);
            if (buf_.empty()) { // "file:///x"
                url_.host_ = "";
                return ir(inicio_ruta, -1);
            }
            if (auto error = poner_host(true)) return error;
            // "localhost" is the same file host as none.
            if (url_.host_ == "localhost") url_.host_ = "";
            return ir(inicio_ruta, -1);
        case inicio_ruta:
            if (esp) return ir(ruta, c == '/' || c == '\\' ? 0 : -1);
            if (c == '?') return abrir_consulta();
            if (c == '#') return abrir_fragmento();
            if (c == fin) return std::nullopt;
            return ir(ruta, c == '/' ? 0 : -1);
        case ruta:
            if (!corte) {
                anadir_codificado(buf_, static_cast<unsigned char>(c), Conjunto::ruta);
                return std::nullopt;
            }
            cerrar_segmento(barra);
            if (c == '?') return abrir_consulta();
            if (c == '#') return abrir_fragmento();
            return std::nullopt;
        case ruta_opaca:
            if (c == '?') return abrir_consulta();
            if (c == '#') return abrir_fragmento();
            if (c != fin)
                anadir_codificado(url_.opaca_, static_cast<unsigned char>(c), Conjunto::control_c0);
            return std::nullopt;
        case consulta:
            if (c != '#' && c != fin) {
                // The query is buffered raw and encoded only when it ends, because special and
                // other schemes use different sets.
                buf_ += b;
                return std::nullopt;
            }
            *url_.consulta_ +=
                codificar_porcentajes(buf_, esp ? Conjunto::consulta_especial : Conjunto::consulta);
            buf_.clear();
            return c == '#' ? abrir_fragmento() : std::nullopt;
        case fragmento:
            if (c != fin)
                anadir_codificado(*url_.fragmento_, static_cast<unsigned char>(c),
                                  Conjunto::fragmento);
            return std::nullopt;
        }
        return std::nullopt;
    }
};

// A scheme is special only when it is listed in the table of special schemes.
bool Url::es_especial() const {
    return especial(esquema_) != nullptr;
}

std::string Url::ruta() const {
    // Each segment is written with a leading '/', so empty segments give nothing and [a, ""] gives
    // "/a/".
    if (ruta_opaca_) return opaca_;
    std::string texto;
    for (const auto& s : segmentos_)
        texto += "/" + s;
    return texto;
}

std::string Url::href() const {
    std::string texto = esquema_ + ":";
    // User information is written only when the user name or the password is not empty.
    if (host_) {
        texto += "//";
        if (!usuario_.empty() || !contrasena_.empty()) {
            texto += usuario_;
            if (!contrasena_.empty()) texto += ":" + contrasena_;
            texto += "@";
        }
        texto += host();
    } else if (!ruta_opaca_ && segmentos_.size() > 1 && segmentos_[0].empty()) {
        // Without this, a path starting with "//" would read back as a host.
        texto += "/.";
    }
    texto += ruta();
    if (consulta_) texto += "?" + *consulta_;
    if (fragmento_) texto += "#" + *fragmento_;
    return texto;
}

// Includes the port, so a URL whose port is the default shows only the host.
std::string Url::host() const {
    if (!host_) return "";
    return puerto_ ? *host_ + ":" + std::to_string(*puerto_) : *host_;
}

std::string Url::puerto() const {
    return puerto_ ? std::to_string(*puerto_) : "";
}

std::string Url::consulta() const {
    // A query that is absent and one that is empty both give "".
    return consulta_ && !consulta_->empty() ? "?" + *consulta_ : "";
}

std::string Url::fragmento() const {
    return fragmento_ && !fragmento_->empty() ? "#" + *fragmento_ : "";
}

std::string Url::origen() const {
    if (esquema_ == "blob") {
        // A blob URL has the origin of the http(s) URL it wraps.
        const auto dentro = analizar(ruta());
        if (dentro && (dentro->esquema_ == "http" || dentro->esquema_ == "https"))
            return dentro->origen();
        return "null";
    }
    // Non-special schemes and file URLs have an opaque "null" origin. Otherwise the origin is the
    // scheme, "://", the host and any port that is not the default.
    if (!es_especial() || esquema_ == "file") return "null";
    return esquema_ + "://" + host();
}

std::expected<Url, std::string> analizar(std::string_view entrada) {
    return Analizador(entrada, nullptr).ejecutar();
}

std::expected<Url, std::string> analizar(std::string_view entrada, const Url& base) {
    return Analizador(entrada, &base).ejecutar();
}

// The base is parsed first, and when it fails its error is returned with a prefix instead of the
// reference being tried.
std::expected<Url, std::string> analizar(std::string_view entrada, std::string_view base) {
    const auto b = analizar(base);
    if (!b) return std::unexpected("invalid base URL: " + b.error());
    return analizar(entrada, *b);
}

std::expected<Url, std::string> analizar_destino(std::string_view destino, const Url& base) {
    // "//x" and "/\x" would name another host, and the parser would quietly drop tabs and line
    // breaks that could turn "/\t/x" into "//x".
    if (!destino.starts_with('/') || destino.starts_with("//") || destino.starts_with("/\\"))
        return std::unexpected("request target must start with a single \"/\"");
    for (const char c : destino) {
        const auto b = static_cast<unsigned char>(c);
        if (es_control(b) || b == ' ' || b == '#')
            return std::unexpected("request target holds a blank, a control byte or \"#\"");
    }
    return analizar(destino, base);
}

} // namespace quenlora::url
