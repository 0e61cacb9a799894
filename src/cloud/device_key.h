#pragma once
// The device's sign-in key: an Ed25519 pair made once and kept in the profile, readable by
// its owner only. The account on the services is the public half.
#include "platform/core/result.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace hd::cloud {

/// Prefixed to every signed sign-in challenge, so a signature made for anything else never
/// signs this device in (and one made here is good for nothing else).
inline constexpr std::string_view signInContext = "hollowdeep services sign-in v1\n";

class DeviceKey {
public:
    /// Reads the key file, or makes a new pair and writes it (mode 0600, atomically). A file
    /// that does not read is kept beside as `<file>.unreadable` and a new pair replaces it.
    static Result<DeviceKey> LoadOrCreate(const std::filesystem::path& file);
    /// A new pair kept in memory only (tests, benchmarks).
    static Result<DeviceKey> Generate();

    /// The 32-byte public key, Base64.
    const std::string& PublicKey() const { return publicKey_; }
    /// Base64 signature of `message`.
    Result<std::string> Sign(std::string_view message) const;

    /// True when `signature` (Base64) is `publicKey`'s (Base64) signature of `message`.
    static bool Verify(std::string_view publicKey, std::string_view message, std::string_view signature);

private:
    struct Pair;
    explicit DeviceKey(std::shared_ptr<Pair> pair);
    std::shared_ptr<Pair> pair_;
    std::string publicKey_;
};

/// The text a device signs to answer `challenge`.
std::string SignInMessage(std::string_view challenge);

}  // namespace hd::cloud
