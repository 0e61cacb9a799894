/*
 * Checks the message format from both sides: valid messages must survive Encode and Decode, and
 * damaged bytes must be refused with the right reason. The damaged ones mostly start as a valid
 * encoding in which a small helper changes, drops or adds one byte, so their offsets depend on the
 * order and width of the encoded fields. Changing a message's layout therefore means working those
 * offsets out again. The tests share helpers but no state, and need neither a server nor a
 * connection.
 */
#include "platform/net/detail/protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hd::net::proto {
namespace {

// One argument of each kind the tests send. The byte array holds 0 and 255 so that a zero byte in
// the middle and the largest byte value are both covered, and the int and one vector part are
// negative to cover the sign.
NetArgs EveryValueKind() {
    return {int32_t(-7), 2.5f, true, std::string("key"), Bytes{0, 255, 7}, Vec3(1, -2, 3), Quat(0.5f, 0.5f, 0.5f, 0.5f)};
}

// Messages are compared through their bytes: each is encoded, decoded and encoded again, and a
// field that came back with another value would change the second encoding. A new message type
// needs an entry in this list to be covered.
TEST(Protocol, EveryMessageSurvivesEncodingAndDecoding) {
    RoomEntry entry{9, R"({"name":"Cellar","password":""})", true, 2, 4, kRoomOpen, {{"Map", 3}}};
    const Message messages[] = {
        Hello{"0.1.0", "Anna"},
        JoinLobby{},
        CreateRoom{R"({"name":"A","password":"p"})", 4, kRoomOpen, {{"Map", 1}, {"Rooms", Bytes{1, 2}}}, {"Map"}},
        JoinRoom{42, "secret"},
        SetRoomFlags{kRoomVisible},
        SetRoomProperties{{{"TimeOfDay", 0.75f}, {"isCreated", true}}},
        LoadLevel{"Shelter"},
        Kick{3},
        Instantiate{2, 2 * kViewIdsPerActor + 1, 0, true, "Enemy/Zombie", Vec3(1, 2, 3), Quat(1, 0, 0, 0)},
        Destroy{1, 77},
        Call{1, 5, "_ChangeClothes", CallTarget::Player, 4, true, EveryValueKind()},
        Streams{3, {{10, {Vec3(0, 1, 0), Quat(1, 0, 0, 0), 1.0f}}, {11, {}}}},
        Welcome{},
        RoomList{1, 3, {entry, entry}},
        JoinedRoom{entry, 2, 1, false, "World", {{1, "Anna"}, {2, "Boris"}}, {{"Map", 2}}},
        JoinFailed{RefuseReason::WrongPassword, false},
        PlayerEntered{{5, "Cleo"}},
        PlayerLeft{5},
        MasterChanged{2},
        RoomFlagsChanged{0},
        RoomPropertiesChanged{{{"TypeDay", 2}}},
        LevelLoaded{"LoadingScene"},
        JoinFailed{RefuseReason::RoomThrottled, false, 40},
        Refused{Call::kType, 5, RefusedWhy::RoomBufferFull},
        PasswordGuessing{31, 20},
        LiftKicks{},
        SceneObjects{"OpenWorld", {1, (2u << 16) | 5u}},
    };
    for (const Message& message : messages) {
        SCOPED_TRACE(MessageName(message));
        Bytes bytes = Encode(message);
        auto decoded = Decode(bytes);
        // Stops here on failure, because the lines below use the decoded message.
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(decoded->index(), message.index());
        EXPECT_EQ(Encode(*decoded), bytes);
    }
}

// Compares the decoded arguments themselves rather than their bytes, so a value that changed its
// kind on the way is caught directly.
TEST(Protocol, CallArgumentsKeepTheirKindsAndValues) {
    Call call{1, 5, "_AnimSetFloat", CallTarget::Others, 0, false, EveryValueKind()};
    auto decoded = Decode(Encode(call));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    // Refers into decoded, which has to outlive it.
    const Call& back = std::get<Call>(*decoded);
    EXPECT_EQ(back.method, "_AnimSetFloat");
    EXPECT_EQ(back.target, CallTarget::Others);
    EXPECT_EQ(back.args, EveryValueKind());
}

// Builds a malformed message from a valid one.
struct BadCase {
    const char* name;
    std::function<Bytes()> make;
    // Part of the error text that must appear; the rest of the wording is free to change.
    const char* errorContains;
};

Bytes Encoded(const Message& m) { return Encode(m); }
// Works on its own copy of the bytes and returns it. The at() call throws on an offset past the
// end, so a wrong offset fails the test instead of writing outside the array.
Bytes With(Bytes bytes, size_t at, uint8_t value) { return bytes.at(at) = value, bytes; }
// The input must hold at least one byte, as pop_back on an empty array is undefined.
Bytes DropLast(Bytes bytes) { return bytes.pop_back(), bytes; }
Bytes Append(Bytes bytes, uint8_t extra) { return bytes.push_back(extra), bytes; }

TEST(Protocol, MalformedMessagesAreRefusedWithTheirReason) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Call layout: version, type, sender u16, viewId u32, method (u16 length + bytes), target u8...
    const size_t callTarget = 2 + 2 + 4 + 2 + 2;
    // With the method "_x" the call target sits at byte 2 + 2 + 4 + 2 + 2 = 12, and the tag of the
    // first argument six bytes later, at 18. A longer method name in these cases would move both.
    const BadCase cases[] = {
        {"empty", [] { return Bytes{}; }, "shorter than its header"},
        {"other protocol version", [] { return With(Encoded(Welcome{}), 0, 9); }, "protocol version 9"},
        {"unknown type", [] { return With(Encoded(Welcome{}), 1, 200); }, "unknown message type 200"},
        {"truncated", [] { return DropLast(Encoded(Hello{"0.1.0", "Anna"})); }, "longer than the message"},
        {"trailing bytes", [] { return Append(Encoded(Kick{1}), 0); }, "bytes after the last field"},
        {"string length lies", [] { return With(Encoded(LoadLevel{"x"}), 3, 0xff); }, "string longer"},
        {"list count lies",
         [] { return With(Encoded(RoomList{}), 6, 0xff); }, "list count larger"},
        {"bool not 0 or 1", [] { return With(Encoded(Instantiate{}), 2 + 2 + 4 + 2, 2); }, "bool"},
        {"unknown call target", [=] { return With(Encoded(Call{0, 1, "_x", CallTarget::All, 0, false, {}}), callTarget, 9); },
         "out of range"},
        {"unknown refusal", [] { return With(Encoded(JoinFailed{}), 2, 99); }, "out of range"},
        {"unknown refused cause", [] { return With(Encoded(Refused{}), 7, 99); }, "out of range"},
        {"unknown value tag", [] { return With(Encoded(Call{0, 1, "_x", CallTarget::All, 0, false, {1}}), callTarget + 6, 42); },
         "unknown value tag"},
        {"NaN position", [=] { return Encoded(Instantiate{0, 1, 0, false, "r", Vec3(nan, 0, 0), Quat(1, 0, 0, 0)}); },
         "not finite"},
        {"infinite argument", [=] { return Encoded(Call{0, 1, "_x", CallTarget::All, 0, false, {inf}}); }, "not finite"},
        {"byte array length lies",
         [] {
             // The encoding ends with the four length bytes and the single data byte, so size - 2
             // is the last length byte. Setting it to 0x7f turns the length 1 into 0x7f000001, far
             // more than the bytes that follow.
             Bytes b = Encoded(Call{0, 1, "_x", CallTarget::All, 0, false, {Bytes{1}}});
             return With(b, b.size() - 2, 0x7f);  // high byte of the 32-bit length
         },
         "byte array longer"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = Decode(c.make());
        ASSERT_FALSE(decoded.ok());
        // Matching the reason matters: a wrong offset could trip some other check, and the message
        // would still be refused.
        EXPECT_NE(decoded.error().find(c.errorContains), std::string::npos) << decoded.error();
    }
}

TEST(Protocol, RepeatedPropertyKeyIsRefused) {
    // Encoded with two different keys of equal length, so changing one byte makes them collide and
    // leaves the rest well formed. The first entry fills bytes 4 to 11 and the second key's length
    // 12 and 13, which puts the key itself at 2 + 2 + 8 + 2 = 14.
    Bytes bytes = Encode(SetRoomProperties{{{"a", 1}, {"b", 2}}});
    // Header 2, count 2, then each entry: length 2, one key byte, tag 1, int 4. Second key "b" -> "a".
    bytes[2 + 2 + (2 + 1 + 1 + 4) + 2] = 'a';
    auto decoded = Decode(bytes);
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().find("repeated"), std::string::npos) << decoded.error();
}

}  // namespace
}  // namespace hd::net::proto
