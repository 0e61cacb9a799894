/*
 * Wraps OpenSSL's key derivation, AES, hashing and Base64. Key derivation, AES and Base64 decoding
 * check sizes before narrowing them to int and report failure as a Result. The three AES functions
 * share RunCipher and differ in direction and in how a partial last block is treated. Base64
 * encoding works in chunks, while decoding validates the text itself and then hands it to OpenSSL
 * in one call.
 */
#include "platform/crypto/crypto.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <cstring>
#include <limits>
#include <memory>

namespace hd::crypto {
namespace {

constexpr size_t kBlock = 16;
// OpenSSL counts bytes in int.
constexpr size_t kMaxInput = size_t(std::numeric_limits<int>::max()) - kBlock;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

/// `zeroPad`: the input's last partial block is filled up with zero bytes (encryption only).
Result<Bytes> RunCipher(ByteView key, ByteView iv, ByteView data, bool encrypt, bool zeroPad = false) {
    // OpenSSL takes bare pointers for these two and reads 16 bytes from each, so a shorter view
    // would be read past its end.
    if (key.size() != kBlock || iv.size() != kBlock)
        return Error{fmt::format("AES-128-CBC needs a 16-byte key and IV, got {} and {} bytes", key.size(),
                                 iv.size())};
    if (!zeroPad && data.size() % kBlock != 0)
        return Error{fmt::format("AES-128-CBC input of {} bytes is not a whole number of 16-byte blocks",
                                 data.size())};
    if (data.size() > kMaxInput) return Error{fmt::format("AES-128-CBC input of {} bytes is too large", data.size())};
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        return Error{"AES-128-CBC: cipher setup failed"};
    // OpenSSL pads by default, which would add up to a whole block when encrypting and strip bytes
    // when decrypting.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // Splits off the partial block so that only it needs copying: 20 bytes give whole = 16 and
    // rest = 4, and last then holds those 4 bytes followed by 12 zeros.
    const size_t whole = data.size() / kBlock * kBlock;
    uint8_t last[kBlock] = {};
    const size_t rest = data.size() - whole;
    if (rest > 0) std::memcpy(last, data.data() + whole, rest);
    // One spare block takes the filled-up last block, the other leaves room for output of the
    // final call.
    Bytes out(whole + 2 * kBlock);
    int written = 0, lastWritten = 0, finalWritten = 0;
    // The conditions run left to right, so each output offset is known before the next call writes
    // there.
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), int(whole)) != 1 ||
        (rest > 0 && EVP_CipherUpdate(ctx.get(), out.data() + written, &lastWritten, last, int(kBlock)) != 1) ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written + lastWritten, &finalWritten) != 1)
        return Error{"AES-128-CBC: cipher failed"};
    out.resize(size_t(written + lastWritten + finalWritten));
    return out;
}

bool InAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

Result<Bytes> Pbkdf2HmacSha1(std::string_view password, ByteView salt, int iterations, size_t keyBytes) {
    // The size limits keep the casts to int below from overflowing.
    if (iterations < 1 || keyBytes == 0 || password.size() > kMaxInput || salt.size() > kMaxInput ||
        keyBytes > kMaxInput)
        return Error{fmt::format("PBKDF2: unusable parameters ({} iterations, {}-byte key)", iterations, keyBytes)};
    Bytes key(keyBytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()), iterations,
                          EVP_sha1(), int(keyBytes), key.data()) != 1)
        return Error{"PBKDF2-HMAC-SHA1: key derivation failed"};
    return key;
}

Result<Bytes> Aes128CbcEncrypt(ByteView key, ByteView iv, ByteView data) { return RunCipher(key, iv, data, true); }

// After decryption the added zeros cannot be told from data, so a caller who needs the exact
// length must keep it separately.
Result<Bytes> Aes128CbcEncryptZeroPadded(ByteView key, ByteView iv, ByteView data) {
    return RunCipher(key, iv, data, true, true);
}

Result<Bytes> Aes128CbcDecrypt(ByteView key, ByteView iv, ByteView data) { return RunCipher(key, iv, data, false); }

std::array<uint8_t, 32> Sha256(ByteView data) {
    std::array<uint8_t, 32> digest{};
    EVP_Digest(data.data(), data.size(), digest.data(), nullptr, EVP_sha256(), nullptr);
    return digest;
}

std::string Base64Encode(ByteView data) {
    // EVP_EncodeBlock takes an int length: encode in whole 3-byte groups of bounded size,
    // straight into the result (one byte more for the NUL it writes after each group).
    constexpr size_t kChunk = 3 * (1 << 20);
    // Three input bytes become four characters, rounded up: 5 bytes give 4 * 2 + 1 = 9, which is
    // eight characters and the NUL.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    size_t length = 0;
    // The chunk size is a multiple of 3, so only the last chunk can end in '='; padding between
    // chunks would break the text.
    for (size_t at = 0; at < data.size(); at += kChunk) {
        size_t n = std::min(kChunk, data.size() - at);
        int written =
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + length), data.data() + at, int(n));
        length += size_t(written);
    }
    out.resize(length);
    return out;
}

Result<Bytes> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return Error{fmt::format("Base64 text of {} characters is not a multiple of 4", text.size())};
    if (text.size() > kMaxInput) return Error{"Base64 text is too large"};
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '=') {
            // '=' passes in the last two places only, and the next branch rejects a letter that
            // follows it: "AB=C" fails at position 3.
            if (i + 2 < text.size()) return Error{fmt::format("Base64 padding '=' at position {} is not at the end", i)};
            ++padding;
        } else if (!InAlphabet(c) || padding > 0) {
            return Error{fmt::format("Base64 text has an invalid character at position {}", i)};
        }
    }
    Bytes out(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0) return Error{"Base64 text cannot be decoded"};
    // OpenSSL counts padding as decoded zero bytes: "TQ==" yields 3, less 2 for the padding, which
    // leaves 1 byte.
    out.resize(size_t(n) - padding);
    return out;
}

}  // namespace hd::crypto
