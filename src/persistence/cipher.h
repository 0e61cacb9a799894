#pragma once
// The saved game's cipher: AES-128-CBC under a PBKDF2-HMAC-SHA1 key (1000 iterations),
// zero-padded to whole blocks, carried as Base64 text. Password, salt and IV are settings;
// every build that must read another's saves uses the same values.
#include "platform/core/result.h"
#include "platform/crypto/crypto.h"

#include <string>
#include <string_view>

namespace hd::JsonCore {

struct CipherSettings {
    std::string password;  ///< default save password (`PlayerInformationStatic.password`)
    std::string SaltKey;   ///< 16-character salt text
    std::string VIKey;     ///< 16-character initialisation-vector text
    int KeyLength = 128;   ///< bits; AES-128 only

    /// The values this build was configured with (HD_SAVE_PASSWORD, HD_SAVE_SALT, HD_SAVE_IV).
    static CipherSettings Build();
};

class AES {
public:
    static constexpr int kIterations = 1000;

    /// Bytes enciphered under `password` with the current salt and IV, as Base64 text.
    static Result<std::string> Encrypt(crypto::ByteView bytes, std::string_view password);
    static Result<std::string> Encrypt(std::string_view text, std::string_view password) {
        return Encrypt(crypto::AsBytes(text), password);
    }
    /// Text from Encrypt's output; trailing NUL characters (the zero padding) are removed.
    /// An error when the text is not Base64 or not whole cipher blocks.
    static Result<std::string> Decrypt(std::string_view text, std::string_view password);

    /// Salt, IV and key length used from now on (the default password is for callers to use).
    /// The error names the setting that has the wrong length.
    static Result<void> SetSettings(const CipherSettings& settings);
    static const CipherSettings& Settings();
};

class Base64 {
public:
    /// Base64 of the text's bytes.
    static std::string Encode(std::string_view text);
    /// The text whose bytes the Base64 holds; an error naming the position of a bad character.
    static Result<std::string> Decode(std::string_view base64);
};

}  // namespace hd::JsonCore
