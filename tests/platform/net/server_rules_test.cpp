// The room server's parts that need no network: flags, room names, limits, buffers.
#include "app/server/limits.h"
#include "app/server/room.h"
#include "app/server/server_settings.h"

#include <gtest/gtest.h>

namespace hd::server {
namespace {

TEST(ServerSettings, ParsesFlagsAndNamesTheBadOne) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // null: parses
    };
    const Case cases[] = {
        {{"--port", "7000"}, nullptr},
        {{"--port", "0", "--max-rooms", "3", "--log", "/tmp/x.log"}, nullptr},
        {{}, "--port is required"},
        {{"--max-rooms", "3"}, "--port is required"},
        {{"--port"}, "--port: missing value"},
        {{"--port", "70000"}, "--port: '70000' is not a whole number from 0 to 65535"},
        {{"--port", "12ab"}, "--port: '12ab' is not a whole number"},
        {{"--port", "1", "--max-rooms", "0"}, "--max-rooms: '0' is not a whole number from 1"},
        {{"--port", "1", "--colour", "red"}, "unknown option '--colour'"},
        {{"--port", "1", "--max-packet-bytes", "9000", "--max-waiting-bytes", "4096"}, "must hold at least one"},
    };
    for (const Case& c : cases) {
        auto parsed = ParseServerArgs(c.args);
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        if (!c.error) {
            ASSERT_TRUE(parsed.ok()) << parsed.error();
        } else {
            ASSERT_FALSE(parsed.ok());
            EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
        }
    }
    auto parsed = ParseServerArgs({"--port", "0", "--max-rooms", "3", "--password-failures", "2"});
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->maxRooms, 3);
    EXPECT_EQ(parsed->passwordFailures, 2);
}

TEST(RoomName, PasswordIsSplitOffAndTheListedNameKeepsItsShape) {
    struct Case {
        std::string json, listed, password;
    };
    const Case cases[] = {
        {R"({"name":"Cellar","password":"pw"})", R"({"name":"Cellar","password":""})", "pw"},
        {R"({"name":"Open","password":""})", R"({"name":"Open","password":""})", ""},
        {"Empty", "Empty", ""},
        {R"({"name":"NoPassword"})", R"({"name":"NoPassword"})", ""},
        {R"({"name":"Odd","password":5})", R"({"name":"Odd","password":5})", ""},
        {R"({"password":"x","name":"Order"})", R"({"password":"","name":"Order"})", "x"},
        {"{broken", "{broken", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string listed, password;
        SplitRoomName(c.json, listed, password);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(password, c.password);
    }
}

TEST(Limits, TokenBucketAllowsBurstThenRate) {
    TokenBucket bucket(10, 3);
    int taken = 0;
    for (int i = 0; i < 10; ++i) taken += bucket.Take(0) ? 1 : 0;
    EXPECT_EQ(taken, 3);
    EXPECT_FALSE(bucket.Take(0.05));
    EXPECT_TRUE(bucket.Take(0.11));
    EXPECT_FALSE(bucket.Take(0.11));
}

TEST(Limits, FailureWindowBlocksOneAddressUntilItsFailuresAge) {
    FailureWindow window(2, 60);
    window.Record(1, 0);
    EXPECT_FALSE(window.Blocked(1, 1));
    window.Record(1, 10);
    EXPECT_TRUE(window.Blocked(1, 11));
    EXPECT_FALSE(window.Blocked(2, 11)) << "other addresses are not affected";
    EXPECT_TRUE(window.Blocked(1, 59.5));
    EXPECT_FALSE(window.Blocked(1, 60.5)) << "the first failure left the window";
}

TEST(Room, ObjectsLeaveTheBufferWithTheirOwnerOrTheirLevel) {
    Room room;
    room.masterActor = 1;
    auto add = [&](uint32_t id, uint16_t owner, bool persistent) {
        room.objects[id] = RoomObject{owner, persistent};
        room.buffer.push_back({id, {uint8_t(id)}});
    };
    add(10, 0, false);  // enemy of the level
    add(11, 0, true);   // controller kept across levels
    add(12, 2, false);  // player 2's character
    room.buffer.push_back({10, {99}});  // a buffered call on the enemy

    EXPECT_EQ(room.RemoveObjectsOf(2), (std::vector<uint32_t>{12}));
    EXPECT_EQ(room.objects.count(12), 0u);
    room.LeaveLevel();
    ASSERT_EQ(room.objects.size(), 1u);
    EXPECT_EQ(room.objects.count(11), 1u);
    ASSERT_EQ(room.buffer.size(), 1u);
    EXPECT_EQ(room.buffer[0].viewId, 11u);

    EXPECT_TRUE(room.Decides(1, room.objects[11])) << "the master decides for room objects";
    EXPECT_FALSE(room.Decides(2, room.objects[11]));
}

}  // namespace
}  // namespace hd::server
