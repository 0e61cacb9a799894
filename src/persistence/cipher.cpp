/*
 * Turns bytes into AES-CBC ciphertext carried as Base64 text, and back, under a key derived from a
 * password. Encrypt and Decrypt both take key and IV from KeyFor, which reads one process-wide
 * state under its mutex and caches derived keys there. New settings apply to later calls, so text
 * written under another salt or IV needs those values set again to be read.
 */
#include "persistence/cipher.h"

#include "persistence/cipher_defaults.h"

#include <fmt/format.h>

#include <map>
#include <mutex>
#include <utility>

namespace hd::JsonCore {
namespace {

constexpr size_t kBlock = 16;

struct CipherState {
    std::mutex mutex;
    CipherSettings settings = CipherSettings::Build();
    // Deriving a key costs 1000 HMAC rounds; saves reuse the same password and salt.
    std::map<std::pair<std::string, std::string>, crypto::Bytes> keys;
};

CipherState& State() {
    static CipherState state;
    return state;
}

struct KeyAndIv {
    crypto::Bytes key;
    std::string iv;
};

Result<KeyAndIv> KeyFor(std::string_view password) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto& s = state.settings;
    auto id = std::make_pair(std::string(password), s.SaltKey);
    auto it = state.keys.find(id);
    // The salt is part of the id, so a change of settings cannot bring back a key made with the
    // old one. The key length is not, which works only while SetSettings accepts 128 bits alone.
    if (it == state.keys.end()) {
        auto key = crypto::Pbkdf2HmacSha1(password, crypto::AsBytes(s.SaltKey), AES::kIterations,
                                          size_t(s.KeyLength / 8));
        if (!key) return Error{key.error()};
        it = state.keys.emplace(std::move(id), std::move(*key)).first;
    }
    // Returns copies, so the cipher runs outside the lock with a key and IV from the same settings
    // even if they are replaced meanwhile.
    return KeyAndIv{it->second, s.VIKey};
}

}  // namespace

CipherSettings CipherSettings::Build() {
    return CipherSettings{kDefaultSavePassword, kDefaultSaveSalt, kDefaultSaveIv, 128};
}

Result<void> AES::SetSettings(const CipherSettings& settings) {
    // The checks all precede the assignment, so a refused call leaves the current settings in
    // place.
    if (settings.SaltKey.size() != kBlock)
        return Error{fmt::format("cipher salt must be 16 bytes, got {}", settings.SaltKey.size())};
    if (settings.VIKey.size() != kBlock)
        return Error{fmt::format("cipher IV must be 16 bytes, got {}", settings.VIKey.size())};
    if (settings.KeyLength != 128)
        return Error{fmt::format("cipher key length must be 128 bits, got {}", settings.KeyLength)};
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.settings = settings;
    return Ok();
}

const CipherSettings& AES::Settings() { return State().settings; }

Result<std::string> AES::Encrypt(crypto::ByteView bytes, std::string_view password) {
    auto key = KeyFor(password);
    if (!key) return Error{key.error()};
    auto cipher = crypto::Aes128CbcEncryptZeroPadded(key->key, crypto::AsBytes(key->iv), bytes);
    if (!cipher) return Error{cipher.error()};
    return crypto::Base64Encode(*cipher);
}

Result<std::string> AES::Decrypt(std::string_view text, std::string_view password) {
    auto cipher = crypto::Base64Decode(text);
    if (!cipher) return Error{cipher.error()};
    auto key = KeyFor(password);
    if (!key) return Error{key.error()};
    auto plain = crypto::Aes128CbcDecrypt(key->key, crypto::AsBytes(key->iv), *cipher);
    if (!plain) return Error{plain.error()};
    std::string out(plain->begin(), plain->end());
    // A 3-byte text fills a 16-byte block and loses its 13 padding zeros here. When nothing but
    // NULs is found, npos + 1 wraps to 0 and the result is empty.
    out.erase(out.find_last_not_of('\0') + 1);
    return out;
}

std::string Base64::Encode(std::string_view text) { return crypto::Base64Encode(crypto::AsBytes(text)); }

Result<std::string> Base64::Decode(std::string_view base64) {
    auto bytes = crypto::Base64Decode(base64);
    if (!bytes) return Error{bytes.error()};
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace hd::JsonCore
