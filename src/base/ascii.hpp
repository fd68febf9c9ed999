#pragma once
// ASCII classes shared by the URL parser's two files.

namespace quenlora::url::ascii {

inline constexpr int fin = -1; // the end of input, as a code point no byte can equal

inline bool es_alfa(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool es_digito(int c) {
    return c >= '0' && c <= '9';
}
inline bool es_hex(int c) {
    return es_digito(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline int valor_hex(int c) {
    return es_digito(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

} // namespace quenlora::url::ascii
