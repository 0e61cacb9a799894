// Signing in by device key: the key file, challenges (forged, replayed, late, signed without
// the context tag) and linking codes.
#include "cloud/device_key.h"
#include "cloud/sign_in.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace hd::cloud {
namespace {

TEST(DeviceKey, IsMadeOnceKeptOwnerOnlyAndAnUnreadableFileIsKeptAside) {
    const auto folder = std::filesystem::temp_directory_path() / ("hd-key-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const auto file = folder / "device_key.pem";
    auto first = DeviceKey::LoadOrCreate(file);
    ASSERT_TRUE(first) << first.error();
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    auto again = DeviceKey::LoadOrCreate(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->PublicKey(), first->PublicKey());

    std::ofstream(file, std::ios::trunc) << "not a key";
    auto fresh = DeviceKey::LoadOrCreate(file);
    ASSERT_TRUE(fresh) << fresh.error();
    EXPECT_NE(fresh->PublicKey(), first->PublicKey());
    std::ifstream aside(folder / "device_key.pem.unreadable");
    std::string kept((std::istreambuf_iterator<char>(aside)), {});
    EXPECT_EQ(kept, "not a key");
    std::filesystem::remove_all(folder);
}

TEST(SignIn, OnlyTheKeysOwnSignatureOfTheCurrentChallengeSignsIn) {
    auto device = *DeviceKey::Generate();
    auto other = *DeviceKey::Generate();
    const auto now = Clock::now();
    struct Case {
        const char* what;
        bool expected;
        std::function<bool(Challenge&, const std::string& text)> answer;
    };
    const Case cases[] = {
        {"the right answer", true,
         [&](Challenge& c, const std::string& text) { return c.Answer(device.PublicKey(), *device.Sign(SignInMessage(text)), now); }},
        {"another key's signature", false,
         [&](Challenge& c, const std::string& text) { return c.Answer(device.PublicKey(), *other.Sign(SignInMessage(text)), now); }},
        {"signed without the context tag", false,
         [&](Challenge& c, const std::string& text) { return c.Answer(device.PublicKey(), *device.Sign(text), now); }},
        {"a signature of another challenge", false,
         [&](Challenge& c, const std::string&) {
             Challenge elsewhere;
             const std::string seen = elsewhere.Issue(now);
             return c.Answer(device.PublicKey(), *device.Sign(SignInMessage(seen)), now);
         }},
        {"too late", false,
         [&](Challenge& c, const std::string& text) {
             return c.Answer(device.PublicKey(), *device.Sign(SignInMessage(text)), now + Challenge::lifetime + std::chrono::seconds(1));
         }},
        {"not Base64", false, [&](Challenge& c, const std::string&) { return c.Answer("%%%", "%%%", now); }},
    };
    for (const Case& c : cases) {
        Challenge challenge;
        const std::string text = challenge.Issue(now);
        EXPECT_EQ(c.answer(challenge, text), c.expected) << c.what;
    }
}

TEST(SignIn, AChallengeIsUsedUpByAnyAnswer) {
    auto device = *DeviceKey::Generate();
    const auto now = Clock::now();
    Challenge challenge;
    const std::string signature = *device.Sign(SignInMessage(challenge.Issue(now)));
    EXPECT_TRUE(challenge.Answer(device.PublicKey(), signature, now));
    EXPECT_FALSE(challenge.Answer(device.PublicKey(), signature, now)) << "replayed";

    Challenge wrongFirst;
    const std::string text = wrongFirst.Issue(now);
    EXPECT_FALSE(wrongFirst.Answer(device.PublicKey(), "AAAA", now));
    EXPECT_FALSE(wrongFirst.Answer(device.PublicKey(), *device.Sign(SignInMessage(text)), now)) << "second try on one challenge";
    EXPECT_FALSE(Challenge().Answer(device.PublicKey(), signature, now)) << "never issued";
}

TEST(LinkCodes, WorkOnceWithinTenMinutesAndBurnAfterWrongTries) {
    const auto now = Clock::now();
    LinkCodes codes;
    const std::string code = codes.Issue(7, now);
    ASSERT_EQ(code.size(), 13u);
    EXPECT_EQ(code[4], '-');
    std::string typed = code;
    for (char& c : typed) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(codes.Redeem(" " + typed + " ", now), 7) << "typed in lower case with spaces";
    EXPECT_FALSE(codes.Redeem(code, now)) << "used twice";

    const std::string late = codes.Issue(8, now);
    EXPECT_FALSE(codes.Redeem(late, now + LinkCodes::lifetime + std::chrono::seconds(1)));

    const std::string guessed = codes.Issue(9, now);
    std::string wrong = guessed;
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    for (int i = 0; i < LinkCodes::wrongTriesAllowed; ++i) EXPECT_FALSE(codes.Redeem(wrong, now));
    EXPECT_FALSE(codes.Redeem(guessed, now)) << "burnt after wrong tries";

    const std::string replaced = codes.Issue(10, now);
    const std::string newer = codes.Issue(10, now);
    EXPECT_FALSE(codes.Redeem(replaced, now)) << "a newer code of the account replaces it";
    EXPECT_EQ(codes.Redeem(newer, now), 10);
    for (const char* bad : {"", "ABCD", "ABCD-EFGHJKMNP-Q"}) EXPECT_FALSE(codes.Redeem(bad, now)) << bad;
}

}  // namespace
}  // namespace hd::cloud
