/*
 * Issues and checks the one-use secrets of signing in: challenges and linking codes. Callers pass
 * in the time, so a secret's issue and its use must be timed by the same steady clock. A Challenge
 * holds one text at a time, while LinkCodes keeps a map from lookup part to entry and drops
 * expired entries at the start of both Issue and Redeem. Neither class locks, so calls on a shared
 * object must not overlap.
 */
#include "cloud/sign_in.h"

#include "cloud/device_key.h"
#include "platform/crypto/crypto.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cctype>
#include <stdexcept>

namespace hd::cloud {
namespace {

// Holds only digits and capitals, because CanonicalCode turns typed letters into capitals. I, L, O
// and U are left out.
constexpr std::string_view codeAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";  // 32 letters, 5 bits each
constexpr size_t lookupLength = 4;
constexpr size_t secretLength = 8;  // 40 bits

crypto::Bytes RandomBytes(size_t count) {
    crypto::Bytes bytes(count);
    if (RAND_bytes(bytes.data(), int(count)) != 1) throw std::runtime_error("no random bytes");
    return bytes;
}

std::string RandomCodeText(size_t length) {
    std::string text;
    for (uint8_t byte : RandomBytes(length)) text += codeAlphabet[byte % codeAlphabet.size()];  // 256 % 32 == 0: unbiased
    return text;
}

// CRYPTO_memcmp takes the same time wherever the texts differ, so the delay does not tell how much
// of a secret was right.
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string RandomText(size_t bytes) { return crypto::Base64Encode(RandomBytes(bytes)); }

std::string Challenge::Issue(Clock::time_point now) {
    text_ = RandomText(32);
    issued_ = now;
    return *text_;
}

bool Challenge::Answer(std::string_view publicKey, std::string_view signature, Clock::time_point now) {
    if (!text_) return false;
    const std::string message = SignInMessage(*text_);
    const bool fresh = now - issued_ <= lifetime;
    // Cleared before the signature is checked, so a wrong or late answer uses the challenge up
    // too. An answer at exactly 30 seconds is still fresh.
    text_.reset();
    return fresh && DeviceKey::Verify(publicKey, message, signature);
}

std::string CanonicalCode(std::string_view typed) {
    std::string code;
    for (char c : typed)
        if (std::isalnum(static_cast<unsigned char>(c))) code += char(std::toupper(static_cast<unsigned char>(c)));
    return code;
}

void LinkCodes::Forget(Clock::time_point now) {
    std::erase_if(codes_, [now](const auto& entry) { return now - entry.second.issued > lifetime; });
}

std::string LinkCodes::Issue(int64_t account, Clock::time_point now) {
    Forget(now);
    std::erase_if(codes_, [account](const auto& entry) { return entry.second.account == account; });
    std::string lookup;
    do lookup = RandomCodeText(lookupLength);
    while (codes_.contains(lookup));
    const std::string secret = RandomCodeText(secretLength);
    codes_[lookup] = Entry{account, secret, now};
    return lookup + "-" + secret;
}

std::optional<int64_t> LinkCodes::Redeem(std::string_view typed, Clock::time_point now) {
    Forget(now);
    const std::string code = CanonicalCode(typed);
    if (code.size() != lookupLength + secretLength) return std::nullopt;
    auto found = codes_.find(code.substr(0, lookupLength));
    if (found == codes_.end()) return std::nullopt;
    if (!SameText(found->second.secret, std::string_view(code).substr(lookupLength))) {
        // The first two wrong secrets leave the code usable; the third removes it.
        if (++found->second.wrongTries >= wrongTriesAllowed) codes_.erase(found);
        return std::nullopt;
    }
    // Copied first, because erasing the entry makes `found` invalid.
    const int64_t account = found->second.account;
    codes_.erase(found);
    return account;
}

}  // namespace hd::cloud
