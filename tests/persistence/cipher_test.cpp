/*
 * Checks the AES text form of saves against fixed outside results, then its padding, its refusals
 * and its settings. Encrypt turns text into Base64 and Decrypt reverses it. Both depend on
 * settings shared by the whole process, so tests that change them rely on the fixture to restore
 * the defaults.
 */
#include "persistence/cipher.h"

#include <gtest/gtest.h>

namespace hd::JsonCore {
namespace {

class CipherTest : public ::testing::Test {
protected:
    // Runs after a failed test as well, so changed settings do not reach the next one.
    void TearDown() override { ASSERT_TRUE(AES::SetSettings(CipherSettings::Build())); }
    const std::string password = CipherSettings::Build().password;
};

TEST_F(CipherTest, BuildDefaultsAreTheSavedGameValues) {
    // These values are pinned because text written under one password, salt or IV does not read
    // back under another.
    auto s = CipherSettings::Build();
    EXPECT_EQ(s.password, "Qw7rTn#pLm4Vz8x!K2");
    EXPECT_EQ(s.SaltKey, "Rk2#vPq9Xt4&Lw7z");
    EXPECT_EQ(s.VIKey, "Jm8%Tb3}Wq1^Hc6n");
    EXPECT_EQ(s.KeyLength, 128);
}

// Expected texts made with openssl enc -aes-128-cbc -nopad over zero-padded input, the key
// from an independent PBKDF2-HMAC-SHA1 (1000 iterations) of the default password and salt.
TEST_F(CipherTest, EnciphersAsAnIndependentToolDoes) {
    const std::pair<const char*, const char*> cases[] = {
        {"Hello", "mp5ZE4GiRgv8JwLI3N7dLQ=="},
        {R"({"date":"12/23/2026 06:00:00","playerStatic":{}})",
         "Yuxgex1RKhc+piFaJCW/LauMA7sGYTqjGdvd0ybZZRL4teVmYWR6se0Js4ph1uOC"},
    };
    for (auto [plain, expected] : cases) {
        SCOPED_TRACE(plain);
        auto text = AES::Encrypt(std::string_view(plain), password);
        ASSERT_TRUE(text) << text.error();
        EXPECT_EQ(*text, expected);
        // Decrypts the outside text and not the result above, so an error made alike in both
        // directions cannot cancel out.
        auto back = AES::Decrypt(expected, password);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, plain);
    }
}

TEST_F(CipherTest, PadsToWholeBlocksAndRoundTrips) {
    struct Case {
        size_t length;
        size_t cipherBytes;
    };
    // Zeros fill up the last block only when it is partly used: 16 bytes stay 16, 17 become 32,
    // and empty text gives no block at all.
    const Case cases[] = {{0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}, {1000, 1008}};
    for (auto c : cases) {
        SCOPED_TRACE(c.length);
        std::string plain(c.length, 'j');
        for (size_t i = 0; i < plain.size(); ++i) plain[i] = char('a' + i % 26);
        auto text = AES::Encrypt(std::string_view(plain), password);
        ASSERT_TRUE(text) << text.error();
        // Base64 writes 4 characters for each started group of 3 bytes: 16 bytes make 6 groups and
        // 24 characters.
        EXPECT_EQ(text->size(), 4 * ((c.cipherBytes + 2) / 3));
        auto back = AES::Decrypt(*text, password);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, plain);
    }
}

TEST_F(CipherTest, TrailingNulsDoNotSurviveARoundTrip) {
    using namespace std::string_literals;
    // Padding zeros look the same as zeros in the text, so those at the end are lost and the one
    // inside stays. The s suffix keeps them in the literals, which would otherwise end at the
    // first.
    const std::pair<std::string, std::string> cases[] = {
        {"abc\0\0"s, "abc"},
        {"a\0b\0"s, "a\0b"s},
        {std::string(16, '\0'), ""},
        {"{}\0"s, "{}"},
    };
    for (const auto& [plain, expected] : cases) {
        auto text = AES::Encrypt(std::string_view(plain), password);
        ASSERT_TRUE(text);
        auto back = AES::Decrypt(*text, password);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, expected);
    }
}

TEST_F(CipherTest, DecryptRefusesTextThatIsNotCipherText) {
    // The second text is valid Base64 but holds only 5 bytes. The third is a good text without its
    // two closing signs, 22 characters long.
    const std::pair<const char*, const char*> cases[] = {
        {"not base64!", "Base64"},
        {"SGVsbG8=", "whole number of 16-byte blocks"},
        {"mp5ZE4GiRgv8JwLI3N7dLQ", "multiple of 4"},
    };
    for (auto [text, reason] : cases) {
        SCOPED_TRACE(text);
        auto back = AES::Decrypt(text, password);
        ASSERT_FALSE(back);
        EXPECT_NE(back.error().find(reason), std::string::npos) << back.error();
    }
}

TEST_F(CipherTest, OtherPasswordSaltOrIvGivesOtherText) {
    // This first call uses the default salt with the same password, so a key kept by password
    // alone would be found again after the salt changes.
    auto base = AES::Encrypt(std::string_view("same text"), password);
    ASSERT_TRUE(base);
    EXPECT_NE(*AES::Encrypt(std::string_view("same text"), "another password"), *base);

    // A cached key must follow the salt it was made from.
    auto s = CipherSettings::Build();
    s.SaltKey = "0123456789abcdef";
    ASSERT_TRUE(AES::SetSettings(s));
    auto salted = AES::Encrypt(std::string_view("same text"), password);
    EXPECT_NE(*salted, *base);

    s = CipherSettings::Build();
    s.VIKey = "fedcba9876543210";
    ASSERT_TRUE(AES::SetSettings(s));
    EXPECT_NE(*AES::Encrypt(std::string_view("same text"), password), *base);

    ASSERT_TRUE(AES::SetSettings(CipherSettings::Build()));
    // Back under the defaults the first text must return, which shows that nothing of the changed
    // settings is left.
    EXPECT_EQ(*AES::Encrypt(std::string_view("same text"), password), *base);
}

TEST_F(CipherTest, SettingsOfTheWrongSizeAreRefusedAndNameTheSetting) {
    struct Case {
        const char* salt;
        const char* iv;
        int keyLength;
        const char* reason;
    };
    // Each row breaks one setting and leaves the others good, so the reason can only come from
    // that one.
    const Case cases[] = {
        {"short", "Jm8%Tb3}Wq1^Hc6n", 128, "salt must be 16 bytes"},
        {"Rk2#vPq9Xt4&Lw7z", "seventeen chars!!", 128, "IV must be 16 bytes"},
        {"Rk2#vPq9Xt4&Lw7z", "Jm8%Tb3}Wq1^Hc6n", 256, "key length must be 128"},
    };
    auto before = AES::Encrypt(std::string_view("x"), password);
    for (auto c : cases) {
        SCOPED_TRACE(c.reason);
        auto result = AES::SetSettings({password, c.salt, c.iv, c.keyLength});
        ASSERT_FALSE(result);
        EXPECT_NE(result.error().find(c.reason), std::string::npos) << result.error();
    }
    // A refused call must leave the earlier settings in force as a whole.
    EXPECT_EQ(*AES::Encrypt(std::string_view("x"), password), *before);
}

TEST(Base64Text, EncodesAndDecodesTextBytes) {
    // Six Cyrillic letters are 12 bytes in UTF-8, so the text is 16 characters without padding.
    // One more sign makes 17, which is no multiple of 4.
    EXPECT_EQ(Base64::Encode("Привет"), "0J/RgNC40LLQtdGC");
    auto back = Base64::Decode("0J/RgNC40LLQtdGC");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, "Привет");
    EXPECT_FALSE(Base64::Decode("0J/RgNC40LLQtdGC="));
}

}  // namespace
}  // namespace hd::JsonCore
