#pragma once
// The server's side of signing in: a one-use challenge per connection, short-lived, and the
// codes that add another device's key to an account.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace hd::cloud {

using Clock = std::chrono::steady_clock;

/// Random bytes from OpenSSL, Base64.
std::string RandomText(size_t bytes);

/// The challenge a connection was given; answering it, rightly or not, uses it up.
class Challenge {
public:
    static constexpr std::chrono::seconds lifetime{30};
    /// A fresh random challenge.
    std::string Issue(Clock::time_point now);
    /// True when `signature` is `publicKey`'s signature of the current challenge, taken
    /// within its lifetime. The challenge is gone afterwards either way.
    bool Answer(std::string_view publicKey, std::string_view signature, Clock::time_point now);

private:
    std::optional<std::string> text_;
    Clock::time_point issued_{};
};

/// Linking codes: "XXXX-XXXXXXXX", a lookup part and 40 random bits, for 10 minutes, used once,
/// burnt after a few wrong secrets.
class LinkCodes {
public:
    static constexpr std::chrono::minutes lifetime{10};
    static constexpr int wrongTriesAllowed = 3;

    /// A new code for `account` (an older one of the account stops working).
    std::string Issue(int64_t account, Clock::time_point now);
    /// The account of a valid code, which is used up; nothing otherwise.
    std::optional<int64_t> Redeem(std::string_view code, Clock::time_point now);

private:
    struct Entry {
        int64_t account;
        std::string secret;
        Clock::time_point issued;
        int wrongTries = 0;
    };
    void Forget(Clock::time_point now);
    std::map<std::string, Entry> codes_;  // by lookup part
};

/// A typed code in the canonical form (upper case, separators and spaces dropped).
std::string CanonicalCode(std::string_view typed);

}  // namespace hd::cloud
