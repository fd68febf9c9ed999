#pragma once
// Secure random bytes, SHA-256 and Base64 on libsodium.

#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace quenlora::cripto {

// `n` bytes from the system's secure generator.
std::string bytes_aleatorios(std::size_t n);

std::array<unsigned char, 32> sha256(std::string_view datos);

// Standard alphabet with "=" padding.
std::string base64(std::string_view datos);
// URL-safe alphabet ("-" and "_"), without "=" at the end.
std::string base64_url(std::string_view datos);

// Decoders; a character outside the alphabet (or bad padding) is an error.
std::expected<std::string, std::string> desde_base64(std::string_view texto);
std::expected<std::string, std::string> desde_base64_url(std::string_view texto);

} // namespace quenlora::cripto
