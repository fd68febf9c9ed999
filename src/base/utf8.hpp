#pragma once
// UTF-8 text handled by Unicode scalar values: validation, lossy decoding, iteration,
// white space, control characters and cutting to a number of characters.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quenlora::utf8 {

inline constexpr char32_t reemplazo = U'\uFFFD';

// True when the bytes are well-formed UTF-8 (no surrogates, no overlong forms).
bool es_valido(std::string_view bytes);

// Decodes bytes as UTF-8, putting one U+FFFD in place of each maximal ill-formed subpart.
std::string decodificar_con_perdida(std::string_view bytes);

// Appends the UTF-8 form of a scalar value (a surrogate or an out-of-range value becomes U+FFFD).
void anadir(std::string& destino, char32_t escalar);

// Reads the scalar that starts at `pos` of valid UTF-8 and moves `pos` past it.
char32_t leer(std::string_view texto, std::size_t& pos);

// Reads the scalar that starts at `pos` of any bytes and moves `pos` past it: an ill-formed
// sequence reads as one U+FFFD and is skipped as `decodificar_con_perdida` replaces it, so
// reading this way from the start gives the scalars of the lossy decoding without building it.
char32_t leer_con_perdida(std::string_view bytes, std::size_t& pos);

// Forward range over the scalar values of valid UTF-8 text: `for (char32_t c : Escalares(t))`.
class Escalares {
  public:
    explicit Escalares(std::string_view texto) : texto_(texto) {}
    class iterator {
      public:
        iterator(std::string_view texto, std::size_t pos) : texto_(texto), pos_(pos) {}
        char32_t operator*() const {
            std::size_t p = pos_;
            return leer(texto_, p);
        }
        iterator& operator++() {
            leer(texto_, pos_);
            return *this;
        }
        // Byte offset of the current scalar.
        std::size_t posicion() const { return pos_; }
        bool operator==(const iterator& otro) const { return pos_ == otro.pos_; }

      private:
        std::string_view texto_;
        std::size_t pos_;
    };
    iterator begin() const { return {texto_, 0}; }
    iterator end() const { return {texto_, texto_.size()}; }

  private:
    std::string_view texto_;
};

// The Unicode White_Space property.
bool es_espacio_blanco(char32_t c);
// The control characters (general category Cc): U+0000 to U+001F and U+007F to U+009F.
bool es_control(char32_t c);

// Characters that show nothing yet change what a text is: the format characters (general
// category Cf, the bidi controls among them) and the other default-ignorable code points
// (variation selectors, Hangul fillers, tags).
bool es_invisible(char32_t c);

// Number of scalar values of valid UTF-8 text.
std::size_t contar(std::string_view texto);
// The first `n` scalar values of valid UTF-8 text.
std::string_view cortar(std::string_view texto, std::size_t n);
// Valid UTF-8 text without Unicode white space at both ends.
std::string_view recortar(std::string_view texto);
// The pieces of valid UTF-8 text between runs of Unicode white space; no empty piece.
std::vector<std::string_view> dividir_en_blancos(std::string_view texto);

// The form in which two texts that a person reads alike compare equal: compatibility
// normalisation (NFKC: fullwidth letters, the long s, ligatures become plain letters), then case
// folding, then without combining marks, white space or invisible characters. For comparing
// valid UTF-8 with lists of plain names; empty for invalid UTF-8.
std::string forma_para_comparar(std::string_view texto);

} // namespace quenlora::utf8
