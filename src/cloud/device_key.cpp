/*
 * Makes, stores and uses an Ed25519 key pair through OpenSSL. Generate and LoadOrCreate both end
 * in the private constructor, which derives the Base64 public text once from the pair.
 * LoadOrCreate goes from the file through FromPem, and falls back to Generate, ToPem and an atomic
 * write when no usable file is there. Sign uses the pair held in memory, while Verify is static
 * and works from text alone, so the checking side needs no DeviceKey.
 */
#include "cloud/device_key.h"

#include "platform/crypto/crypto.h"
#include "platform/prefs/atomic_file.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace hd::cloud {

// Owns the OpenSSL key. Copies of a DeviceKey share one Pair, so the key is freed once, with the
// last of them. EVP_PKEY_free accepts null, which covers a Pair whose key generation failed.
struct DeviceKey::Pair {
    EVP_PKEY* key = nullptr;
    ~Pair() { EVP_PKEY_free(key); }
};

namespace {

// Gives empty text when OpenSSL cannot export the key or its raw form is not 32 bytes.
std::string RawPublicKey(EVP_PKEY* key) {
    crypto::Bytes raw(32);
    size_t length = raw.size();
    if (EVP_PKEY_get_raw_public_key(key, raw.data(), &length) != 1 || length != 32) return {};
    return crypto::Base64Encode(raw);
}

Result<std::string> ToPem(EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    // No cipher is passed, so the PEM text is not encrypted and the file's mode is what keeps it
    // private.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return Error{"cannot write the device key"};
    char* data = nullptr;
    // `data` points into the BIO's own memory, so the text is copied out before the BIO is freed
    // on return.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, size_t(length));
}

// The caller owns the key returned. Null stands both for text that does not parse and for a valid
// key of another type, such as RSA.
EVP_PKEY* FromPem(const std::string& pem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())), BIO_free);
    if (!bio) return nullptr;
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr);
    if (key && EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return key;
}

}  // namespace

// The body relies on pair_ being declared before publicKey_: members are set in that order, and by
// then the `pair` argument has been moved from.
DeviceKey::DeviceKey(std::shared_ptr<Pair> pair) : pair_(std::move(pair)), publicKey_(RawPublicKey(pair_->key)) {}

Result<DeviceKey> DeviceKey::Generate() {
    auto pair = std::make_shared<Pair>();
    pair->key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!pair->key) return Error{"cannot make a device key"};
    return DeviceKey(std::move(pair));
}

Result<DeviceKey> DeviceKey::LoadOrCreate(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // A file that cannot be opened gives empty text here, which FromPem rejects just like
        // damaged text.
        if (EVP_PKEY* key = FromPem(text.str())) {
            auto pair = std::make_shared<Pair>();
            pair->key = key;
            // Only the owner may read it, whatever a copy or an old build left.
            std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::replace, ec);
            return DeviceKey(std::move(pair));
        }
        const std::filesystem::path aside = FreePath(file.string() + ".unreadable");
        // The old file must be out of the way before a new key is written. If it cannot be moved,
        // stopping here keeps the write below from replacing it.
        std::filesystem::rename(file, aside, ec);
        if (ec) return Error{fmt::format("{}: the device key does not read and cannot be moved aside: {}", file.string(), ec.message())};
    }
    auto made = Generate();
    if (!made) return made;
    auto pem = ToPem(made->pair_->key);
    if (!pem) return Error{pem.error()};
    // The new key is handed out only once it is on disk; otherwise the device could sign in with a
    // key that the next start no longer has.
    if (auto written = WriteFileAtomically(file, *pem, 0600); !written) return Error{written.error()};
    return made;
}

Result<std::string> DeviceKey::Sign(std::string_view message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    crypto::Bytes signature(64);
    size_t length = signature.size();
    // The digest is null because Ed25519 does its own hashing, and it takes the message in one
    // call, not in pieces.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, pair_->key) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &length, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1)
        return Error{"cannot sign with the device key"};
    signature.resize(length);
    return crypto::Base64Encode(signature);
}

bool DeviceKey::Verify(std::string_view publicKey, std::string_view message, std::string_view signature) {
    auto raw = crypto::Base64Decode(publicKey);
    auto sig = crypto::Base64Decode(signature);
    // The sizes are checked before OpenSSL sees the data: 32 bytes for a key, 64 for a signature.
    // Text that is not Base64 ends here too.
    if (!raw || raw->size() != 32 || !sig || sig->size() != 64) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw->data(), raw->size()), EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // Compared with 1 because OpenSSL can report errors as negative numbers, which would count as
    // true.
    return EVP_DigestVerify(context.get(), sig->data(), sig->size(), reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

// ServicesClient::SignIn signs this text and Challenge::Answer checks it, so both ends must build
// it byte for byte alike.
std::string SignInMessage(std::string_view challenge) { return std::string(signInContext) + std::string(challenge); }

}  // namespace hd::cloud
