#pragma once
// Key derivation, block cipher and Base64 over OpenSSL's EVP interface.
#include "platform/core/result.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hd::crypto {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

/// PBKDF2 with HMAC-SHA1 (RFC 2898): `keyBytes` bytes from password and salt.
Result<Bytes> Pbkdf2HmacSha1(std::string_view password, ByteView salt, int iterations, size_t keyBytes);

/// AES-128-CBC without padding; `data` must be a whole number of 16-byte blocks, key and IV 16 bytes each.
Result<Bytes> Aes128CbcEncrypt(ByteView key, ByteView iv, ByteView data);
/// The same with any length of input: the last partial block is filled up with zero bytes
/// (none is added to a whole block), without copying the input.
Result<Bytes> Aes128CbcEncryptZeroPadded(ByteView key, ByteView iv, ByteView data);
/// Inverse of Aes128CbcEncrypt; no padding is removed.
Result<Bytes> Aes128CbcDecrypt(ByteView key, ByteView iv, ByteView data);

/// SHA-256 of `data` (OpenSSL picks the CPU's SHA instructions where there are some).
std::array<uint8_t, 32> Sha256(ByteView data);

/// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string Base64Encode(ByteView data);
/// Strict decode: fails on characters outside the alphabet (line breaks included), misplaced
/// padding or a length that is not a multiple of 4. The error says what and where.
Result<Bytes> Base64Decode(std::string_view text);

/// The bytes of a text, for the functions above.
inline ByteView AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace hd::crypto
