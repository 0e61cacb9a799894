/*
 * Compares key derivation, block encryption, hashing and Base64 with known answers, and checks
 * that unusable input comes back as an error. The fallible functions return a result that holds
 * either the bytes or an error text, so each test makes sure of success before reading the value.
 * Binary test data is written as hex and converted by one helper. Where no fixed answer is listed,
 * a round trip or a second way to the same output serves as the reference.
 */
#include "platform/crypto/crypto.h"

#include <gtest/gtest.h>

namespace hd::crypto {
namespace {

Bytes Hex(std::string_view hex) {
    Bytes out;
    // Reads two digits at a time; a single digit left over at the end is dropped, so "abc" gives
    // the one byte 0xab.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

TEST(Pbkdf2HmacSha1, MatchesPublishedVectors) {
    struct Case {
        const char* password;
        const char* salt;
        int iterations;
        const char* key;
    };
    const Case cases[] = {
        {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {"Qw7rTn#pLm4Vz8x!K2", "Rk2#vPq9Xt4&Lw7z", 1000, "eaf34623fac659acb26de1b12ce8440c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        Bytes expected = Hex(c.key);
        // The length of the expected key also sets how much is requested. SHA-1 yields 20 bytes
        // per block, so the 25-byte case needs a second block and the 16-byte case cuts the first
        // one short.
        auto key = Pbkdf2HmacSha1(c.password, AsBytes(c.salt), c.iterations, expected.size());
        ASSERT_TRUE(key) << key.error();
        EXPECT_EQ(*key, expected);
    }
}

TEST(Pbkdf2HmacSha1, RefusesUnusableParameters) {
    // Zero iterations and a zero-length key are each refused, with the other parameter kept valid.
    EXPECT_FALSE(Pbkdf2HmacSha1("p", AsBytes("salt"), 0, 16));
    EXPECT_FALSE(Pbkdf2HmacSha1("p", AsBytes("salt"), 1000, 0));
}

TEST(Aes128Cbc, MatchesPublishedVectorBothWays) {
    Bytes key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
    // Two blocks, so the second one also checks the chaining with the first. The ciphertext is
    // just as long, which shows that no padding is added.
    Bytes plain = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    Bytes cipher = Hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
    auto encrypted = Aes128CbcEncrypt(key, iv, plain);
    ASSERT_TRUE(encrypted) << encrypted.error();
    EXPECT_EQ(*encrypted, cipher);
    auto decrypted = Aes128CbcDecrypt(key, iv, cipher);
    ASSERT_TRUE(decrypted) << decrypted.error();
    EXPECT_EQ(*decrypted, plain);
}

TEST(Aes128Cbc, RefusesWrongSizesWithAReason) {
    // Has a valid size as key, IV and data alike, so each row below has exactly one wrong size.
    Bytes block(16, 1);
    struct Case {
        const char* name;
        Bytes key, iv, data;
        const char* reason;
    };
    const Case cases[] = {
        {"short key", Bytes(15), block, block, "16-byte key"},
        {"long iv", block, Bytes(17), block, "16-byte key and IV"},
        {"partial block", block, block, Bytes(17), "whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions must refuse the same sizes for the same reason.
        for (bool encrypt : {true, false}) {
            auto result = encrypt ? Aes128CbcEncrypt(c.key, c.iv, c.data) : Aes128CbcDecrypt(c.key, c.iv, c.data);
            ASSERT_FALSE(result);
            EXPECT_NE(result.error().find(c.reason), std::string::npos) << result.error();
        }
    }
    // Zero bytes are a whole number of blocks, so this succeeds and adds no padding block.
    auto empty = Aes128CbcEncrypt(block, block, Bytes{});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(Aes128Cbc, ZeroPaddedInputOfAnyLengthMatchesTheExplicitlyPaddedOne) {
    const Bytes key(16, 0x2b), iv(16, 0x11);
    // The lengths lie on and around the 16-byte block edges, where rounding mistakes would show.
    for (size_t length : {0u, 1u, 15u, 16u, 17u, 33u, 1000u}) {
        SCOPED_TRACE(length);
        Bytes plain(length);
        for (size_t i = 0; i < length; ++i) plain[i] = uint8_t(i * 7 + 3);
        Bytes padded = plain;
        // Rounds up to whole blocks: 17 becomes 32, while 0 and 16 stay as they are and gain no
        // extra block.
        padded.resize((length + 15) / 16 * 16, 0);
        auto direct = Aes128CbcEncryptZeroPadded(key, iv, plain);
        auto reference = Aes128CbcEncrypt(key, iv, padded);
        ASSERT_TRUE(direct.ok() && reference.ok());
        EXPECT_EQ(*direct, *reference);
    }
}

TEST(Sha256, MatchesPublishedVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    };
    for (const auto& [text, digest] : cases) {
        const auto hash = Sha256(AsBytes(text));
        // The digest is copied into Bytes so that it can be compared with the converted hex.
        EXPECT_EQ(Bytes(hash.begin(), hash.end()), Hex(digest)) << text;
    }
}

TEST(Base64, MatchesPublishedVectorsBothWays) {
    using namespace std::string_literals;
    // The s suffix on the last text keeps its zero byte; built from a plain literal, the string
    // would end there with two of its four bytes. The rows cover endings with no, one and two
    // padding signs.
    const std::pair<std::string, const char*> cases[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\x00?"s, "//4APw=="},
    };
    for (const auto& [text, encoded] : cases) {
        SCOPED_TRACE(encoded);
        EXPECT_EQ(Base64Encode(AsBytes(text)), encoded);
        auto decoded = Base64Decode(encoded);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), text);
    }
}

TEST(Base64, RefusesTextOutsideTheStandardForm) {
    // Positions count from 0. The length is checked before the characters, so the nine-character
    // text with a line break is reported for its length. Padding is accepted only at the very end
    // of the text, and the '-' and '_' of the URL variant are refused.
    const std::pair<const char*, const char*> cases[] = {
        {"Zg=", "multiple of 4"},
        {"Zm9vY", "multiple of 4"},
        {"Zm9v\nZm9v", "multiple of 4"},
        {"Zm9 Zg==", "invalid character at position 3"},
        {"Zm9v!A==", "invalid character at position 4"},
        {"Zm-_", "invalid character at position 2"},
        {"Z===", "padding '=' at position 1"},
        {"Zg==Zg==", "padding '=' at position 2"},
        {"Zg=a", "invalid character at position 3"},
    };
    for (auto [text, reason] : cases) {
        SCOPED_TRACE(text);
        auto decoded = Base64Decode(text);
        ASSERT_FALSE(decoded);
        EXPECT_NE(decoded.error().find(reason), std::string::npos) << decoded.error();
    }
}

TEST(Base64, LongInputRoundTrips) {
    // The size leaves a remainder of 1 when divided by 3, so the long text also ends in padding.
    Bytes data(3 * (1 << 20) + 7);
    // Adding i >> 8 shifts the pattern every 256 bytes; without it each such stretch would be the
    // same and a misplaced one could go unnoticed.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 131 + (i >> 8));
    std::string text = Base64Encode(data);
    // Every started group of three bytes takes four characters: 3145735 bytes make 1048579 groups
    // and 4194316 characters.
    EXPECT_EQ(text.size(), 4 * ((data.size() + 2) / 3));
    auto decoded = Base64Decode(text);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, data);
}

}  // namespace
}  // namespace hd::crypto
