#pragma once
// Checks a detached Ed25519 signature in the minisign format. The public key is the Base64 of a
// minisign public-key file (a comment line, then the key line); the signature is the Base64 of
// a minisign signature file (untrusted comment, signature line, trusted comment, global
// signature). Both the signature over the data (plain, or over its BLAKE2b-512 digest) and the
// global signature over the trusted comment must verify, with the key id of the key.

#include <expected>
#include <string>
#include <string_view>

namespace quenlora::firma {

// Nothing when the signature of `datos` verifies with the key; otherwise why not. An empty key
// verifies nothing.
std::expected<void, std::string> verificar(std::string_view datos, std::string_view clave_base64,
                                           std::string_view firma_base64);

} // namespace quenlora::firma
