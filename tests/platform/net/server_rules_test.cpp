// The room server's parts that need no network: flags, room names, limits, buffers.
#include "app/server/limits.h"
#include "app/server/room.h"
#include "app/server/server_settings.h"
#include "app/server/text_rules.h"

#include <gtest/gtest.h>

namespace hd::server {
namespace {

// Runs each argument list through ParseServerArgs and compares errors by substring, so a case pins
// the telling part of a message and not its whole wording. The stored values are checked
// separately at the end, because the table only tells accepted from refused.
TEST(ServerSettings, ParsesFlagsAndNamesTheBadOne) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // null: parses
    };
    // Several cases break a relation between two limits and not a single range: 4096 waiting bytes
    // cannot hold one packet of 9000. Where only one of the two flags is given, the other side of
    // the relation is its default, so changing a default can change the outcome here.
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
        {{"--port", "1", "--max-queued-bytes-per-connection", "65536"}, "must hold two largest messages"},
        {{"--port", "1", "--max-property-bytes-per-room", "40000"}, "at most half of --max-packet-bytes"},
        {{"--port", "1", "--master-only-calls", "_a,,_b"}, nullptr},
    };
    for (const Case& c : cases) {
        auto parsed = ParseServerArgs(c.args);
        // The empty argument list has no first element to show, hence the placeholder.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        if (!c.error) {
            ASSERT_TRUE(parsed.ok()) << parsed.error();
        } else {
            // ASSERT leaves the test here if parsing succeeded, before the next line reads an
            // error that would not exist.
            ASSERT_FALSE(parsed.ok());
            EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
        }
    }
    auto parsed = ParseServerArgs({"--port", "0", "--max-rooms", "3", "--password-failures", "2"});
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->maxRooms, 3);
    EXPECT_EQ(parsed->passwordFailures, 2);
    // The empty piece between the two commas is dropped, so "_a,,_b" gives two names and not
    // three.
    EXPECT_EQ(ParseServerArgs({"--port", "1", "--master-only-calls", "_a,,_b"})->masterOnlyCalls,
              (std::vector<std::string>{"_a", "_b"}));
}

// ParseRoomName turns the client's JSON into a public name, with the password blanked, and the
// password by itself. The public form is rebuilt and not copied: name comes first whatever the
// input order, a missing password is added as empty, and other keys such as "secret" do not reach
// the list.
TEST(RoomName, PasswordIsSplitOffAndAnythingElseIsRefused) {
    struct Case {
        std::string json;
        std::string listed;    // empty: refused
        std::string password;
    };
    const Case cases[] = {
        {R"({"name":"Cellar","password":"pw"})", R"({"name":"Cellar","password":""})", "pw"},
        {R"({"name":"Open","password":""})", R"({"name":"Open","password":""})", ""},
        {R"({"name":"NoPassword"})", R"({"name":"NoPassword","password":""})", ""},
        {R"({"password":"x","name":"Order"})", R"({"name":"Order","password":""})", "x"},
        {R"({"name":"Extra","password":"x","secret":"y"})", R"({"name":"Extra","password":""})", "x"},
        {R"({"name":"Q\"uo\\te","password":"p\"w\\"})", R"({"name":"Q\"uo\\te","password":""})", "p\"w\\"},
        {"{\"name\":\"Caf\xc3\xa9\",\"password\":\"\"}", "{\"name\":\"Caf\xc3\xa9\",\"password\":\"\"}", ""},
        {"Empty", "", ""},
        {"{broken", "", ""},
        {R"({"name":"Odd","password":5})", "", ""},
        {R"({"name":5,"password":"x"})", "", ""},
        {R"({"name":"","password":"x"})", "", ""},
        {R"(["name","password"])", "", ""},
        {"{\"name\":\"Caf\xe9\",\"password\":\"pw\"}", "", ""},        // Latin-1, not UTF-8
        {"{\"name\":\"Bad\xe9\", \"password\":\"pw\"", "", ""},          // neither
        {R"({"name":"Tab\there","password":""})", "", ""},
        {"{\"name\":\"evil\xe2\x80\xaegnp.exe\",\"password\":\"\"}", "", ""},  // right-to-left override
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        RoomName name;
        // A null result means accepted; otherwise it is the reason for the refusal.
        const char* why = ParseRoomName(c.json, name);
        if (c.listed.empty()) {
            EXPECT_NE(why, nullptr);
            continue;
        }
        ASSERT_EQ(why, nullptr) << why;
        EXPECT_EQ(name.listed, c.listed);
        EXPECT_EQ(name.password, c.password);
    }
}

TEST(Nickname, UnshowableCharactersAreReplaced) {
    const std::pair<std::string, std::string> cases[] = {
        {"Anna", "Anna"},
        {"J\xc3\xb6" "rg", "J\xc3\xb6" "rg"},                      // UTF-8 kept
        {"J\xf6" "rg", "J?rg"},                                   // Latin-1 byte
        {"Eve\nKick", "Eve?Kick"},                              // control character
        {"a\xe2\x80\xae" "b", "a?b"},                             // right-to-left override
        {"a\xe2\x81\xa6" "b", "a?b"},                             // isolate
        {"cut\xe2\x80", "cut??"},                              // sequence cut short
        {"\xc2\x85" "x", "?x"},                                   // C1 control
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(CleanNickname(in), out);
    }
}

// The bucket refills at 10 tokens a second and holds 3. After the burst at time 0 it is empty; at
// 0.05 it has 0.5, too little for a take. At 0.11 it has 1.1, so one take passes and the 0.1 left
// refuses the next. The refused take must not cost the half token, or 0.11 would fail too.
TEST(Limits, TokenBucketAllowsBurstThenRate) {
    TokenBucket bucket(10, 3);
    int taken = 0;
    for (int i = 0; i < 10; ++i) taken += bucket.Take(0) ? 1 : 0;
    EXPECT_EQ(taken, 3);
    EXPECT_FALSE(bucket.Take(0.05));
    EXPECT_TRUE(bucket.Take(0.11));
    EXPECT_FALSE(bucket.Take(0.11));
}

// Two failures within 60 seconds block an address. With failures at 0 and 10, both still count at
// 59.5; at 60.5 the first is too old and the one left is below the limit.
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

TEST(Limits, GuessThrottleHoldsEveryAddressTogetherWithGrowingWaits) {
    GuessThrottle throttle(3, 10);
    EXPECT_FALSE(throttle.Wrong(0));
    EXPECT_FALSE(throttle.Wrong(0));
    EXPECT_TRUE(throttle.Wrong(0)) << "the third wrong password in a minute throttles";
    EXPECT_DOUBLE_EQ(throttle.Wait(0), 10);
    // The count includes the wrong password that set off the throttle.
    EXPECT_EQ(throttle.recent(1), 3);
    // 10 s later one guess has grown back; the next throttle lasts twice as long.
    EXPECT_TRUE(throttle.Wrong(10));
    EXPECT_DOUBLE_EQ(throttle.Wait(10), 20);
    // Time 30 is when the 20 second wait begun at 10 runs out, so this guess comes with no quiet
    // time in between and the wait doubles again to 40.
    EXPECT_TRUE(throttle.Wrong(30));
    EXPECT_DOUBLE_EQ(throttle.Wait(30), 40);
    // A quiet minute after the last throttle forgives the doubling.
    EXPECT_FALSE(throttle.Wrong(200));
    EXPECT_FALSE(throttle.Wrong(200));
    EXPECT_TRUE(throttle.Wrong(200));
    // The last wait ended at 70, well over a minute before 200, so it takes three wrong passwords
    // again and the wait is back to its first length.
    EXPECT_DOUBLE_EQ(throttle.Wait(200), 10);
    EXPECT_EQ(throttle.recent(300), 0);
}

// Two lines per kind pass in a window of 10 seconds. The window for "join" opens at 1, so a flush
// at 5 reports nothing and the one at 11 reports the 50 - 2 = 48 lines held back. "leave" had
// nothing held and is missing from the report.
TEST(Limits, LogLimiterHoldsRepeatsPerKindAndCountsThem) {
    LogLimiter limiter(2, 10);
    int joins = 0;
    for (int i = 0; i < 50; ++i) joins += limiter.Allow("join", 1) ? 1 : 0;
    EXPECT_EQ(joins, 2);
    EXPECT_TRUE(limiter.Allow("leave", 1)) << "each kind has its own share";
    std::vector<std::pair<std::string, uint64_t>> reports;
    auto report = [&](const std::string& kind, uint64_t held, double) { reports.emplace_back(kind, held); };
    limiter.Flush(5, report);
    EXPECT_TRUE(reports.empty()) << "reported once the window ends";
    limiter.Flush(11, report);
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, uint64_t>>{{"join", 48}}));
    EXPECT_TRUE(limiter.Allow("join", 12)) << "a new window starts afresh";
}

// A view id divided by kViewIdsPerActor gives the actor number it was made under. In the third
// case id 1 * range + 5 keeps number 1 in use though no member has it, and member 2 holds the
// next, so 3 is the first free one.
TEST(Room, ActorNumbersComeBackUnlessTheirIdsStillHoldObjects) {
    struct Case {
        const char* name;
        std::vector<uint16_t> members;
        std::vector<uint32_t> objects;
        uint16_t expected;
    };
    const uint32_t range = net::proto::kViewIdsPerActor;
    const Case cases[] = {
        {"empty room", {}, {}, 1},
        {"the lowest free number", {1, 3}, {}, 2},
        {"a departed master's room object keeps its number", {2}, {1 * range + 5}, 3},
        {"objects of a present member change nothing", {1}, {1 * range + 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Room room;
        for (uint16_t actor : c.members) room.members.push_back({actor, actor, ""});
        // Owner 0 marks a room object, so what keeps the number taken is the range the id falls in
        // and not the owner.
        for (uint32_t id : c.objects) room.objects[id] = RoomObject{0, false};
        EXPECT_EQ(room.FreeActor(), c.expected);
    }
    Room full;
    for (int actor = 1; actor <= net::proto::kMaxActor; ++actor) full.members.push_back({ClientId(actor), uint16_t(actor), ""});
    // Zero is the answer when no number is left, which is why real actors start at 1.
    EXPECT_EQ(full.FreeActor(), 0);
}

TEST(Room, ListingSizeIsWhatTheRoomListCarries) {
    Room room;
    room.listedName = R"({"name":"Cellar","password":""})";
    room.properties = {{"Map", 3}, {"Rooms", net::Bytes(40, 1)}, {"Seed", std::string("abc")}};
    // "Rooms" is a property of the room but not a lobby key; the two keys named here hold an
    // integer and a string, so values of different encodings enter the size.
    room.lobbyKeys = {"Map", "Seed"};
    net::proto::RoomEntry entry = room.Listing();
    // Header: version, type, page, pages and the entry count.
    EXPECT_EQ(EncodedSize(entry) + 8, net::proto::Encode(net::proto::RoomList{0, 1, {entry}}).size());
}

TEST(Room, ObjectsLeaveTheBufferWithTheirOwnerOrTheirLevel) {
    Room room;
    room.masterActor = 1;
    auto add = [&](uint32_t id, uint16_t owner, bool persistent) {
        room.objects[id] = RoomObject{owner, persistent};
        room.Buffer(id, {uint8_t(id)});
    };
    add(10, 0, false);  // enemy of the level
    add(11, 0, true);   // controller kept across levels
    add(12, 2, false);  // player 2's character
    room.Buffer(10, {99});  // a buffered call on the enemy
    // Three spawn messages and one call make four entries of one payload byte each, and each entry
    // is also charged the fixed overhead.
    EXPECT_EQ(room.bufferedBytes, 4 * (1 + kBufferedOverhead));

    EXPECT_EQ(room.RemoveObjectsOf(2), (std::vector<uint32_t>{12}));
    EXPECT_EQ(room.objects.count(12), 0u);
    // Object 10 belongs to the level, so it goes together with both of its entries, the spawn and
    // the buffered call. Object 11 is persistent and stays.
    room.LeaveLevel();
    ASSERT_EQ(room.objects.size(), 1u);
    EXPECT_EQ(room.objects.count(11), 1u);
    ASSERT_EQ(room.buffer.size(), 1u);
    EXPECT_EQ(room.buffer[0].viewId, 11u);
    EXPECT_EQ(room.bufferedBytes, 1 + kBufferedOverhead) << "the byte count follows what is removed";

    EXPECT_TRUE(room.Decides(1, room.objects[11])) << "the master decides for room objects";
    EXPECT_FALSE(room.Decides(2, room.objects[11]));
}

}  // namespace
}  // namespace hd::server
