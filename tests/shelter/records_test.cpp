/*
 * Checks the saved form of a floor's room list: that it survives JSON and bytes unchanged, that
 * undecodable bytes give an error, and that a decoded list is tested against the limits of the
 * floor. A small valid list is the common starting point, and most failure cases damage it in one
 * place. Decoding and validation are separate steps: bytes are decoded without any limits, and
 * ValidateRoomContainerList then judges the values against a LayoutLimits.
 */
#include "persistence/byte_array.h"
#include "shelter/room_records_io.h"

#include <gtest/gtest.h>

#include <functional>

namespace hd::shelter {
namespace {

using Json = nlohmann::ordered_json;

// Two rooms that pass SampleLimits; the failure cases rely on that. The first corridor begins at
// row 36, just where the room of height 6 at row 30 ends. No room sets completly here, as building
// the list from them is expected to do so.
RoomContainerList SampleList() {
    RoomContainer a;
    a.width = 5;
    a.height = 6;
    a.position = {15, 30};
    a.indexConfig = 4;
    a.halls = {{17, 36, 1, 8, Direction::Up}, {20, 33, 9, 1, Direction::Right}};
    a.roomObjects = {{3, 1, {85, 0, 160}, {0, 270, 0}}, {0, 0, {90, 0, 165}, {0, 0, 0}}};
    RoomContainer b;
    b.width = 6;
    b.height = 5;
    b.position = {15, 45};
    b.indexConfig = kStartConfig;
    b.halls = {{17, 44, 1, 1, Direction::Down}};
    return RoomContainerList({a, b});
}

// The limits sit close to the sample's values. Four catalogue entries exist, 0 to 3, and entry 3
// has variants 0 and 1, so the sample's object with entry 3 and variant 1 is the last one allowed
// on both counts.
LayoutLimits SampleLimits() {
    LayoutLimits limits;
    limits.gridTiles = 121;
    limits.maxRooms = 64;
    limits.configCount = 8;
    limits.variantsPerEntry = {2, 1, 1, 2};
    return limits;
}

// Compares field by field, so a field added to RoomContainer must be added here too or its loss in
// a round trip goes unnoticed. The size check returns from this helper before a shorter list could
// be indexed past its end.
void ExpectSameLists(const RoomContainerList& x, const RoomContainerList& y) {
    ASSERT_EQ(x.roomContainers.size(), y.roomContainers.size());
    for (size_t k = 0; k < x.roomContainers.size(); ++k) {
        const RoomContainer &a = x.roomContainers[k], &b = y.roomContainers[k];
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.indexConfig, b.indexConfig);
        EXPECT_EQ(a.completly, b.completly);
        EXPECT_EQ(a.halls, b.halls);
        EXPECT_EQ(a.roomObjects, b.roomObjects);
    }
}

TEST(ShelterRecords, PublishingMarksEveryRoomComplete) {
    // The loop binds to a data member of the temporary list, which keeps the whole list alive
    // until the loop ends. A getter returning a reference would not do that.
    for (const RoomContainer& c : SampleList().roomContainers) EXPECT_TRUE(c.completly);
}

TEST(ShelterRecords, JsonAndBytesRoundTrip) {
    const RoomContainerList list = SampleList();
    auto fromJson = RoomContainerListFromJson(ToJson(list));
    // The result may be dereferenced only once it is known to hold a list.
    ASSERT_TRUE(fromJson.ok()) << fromJson.error();
    ExpectSameLists(list, *fromJson);
    auto fromBytes = RoomContainerListFromBytes(ToByteArray(list));
    ASSERT_TRUE(fromBytes.ok()) << fromBytes.error();
    ExpectSameLists(list, *fromBytes);
    // Field names and order are those of the records; enums are numbers.
    const auto json = ToJson(list);
    const auto& room = json["roomContainers"][0];
    // Keys are gathered in the order stored, so the comparison covers order as well as names. A
    // JSON object that sorts its keys would put completly first and fail.
    std::vector<std::string> keys;
    for (const auto& [key, value] : room.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"width", "height", "position", "indexConfig", "completly",
                                              "halls", "roomObjects"}));
    // The sample's first corridor points Up, which must be written as the number 0.
    EXPECT_EQ(room["halls"][0]["direction"], 0);
}

TEST(ShelterRecords, ReceivedListsAreCheckedBeforeUse) {
    struct Case {
        const char* name;
        std::function<void(RoomContainerList&)> spoil;
        const char* message;
    };
    // Many values sit just past a limit: 65 rooms of 64, configuration 8 where 0 to 7 exist, entry
    // 4 and variant 2. Position 118 is itself on the grid of 121 tiles, but with a width of 5 the
    // room would end at 123. A zero width is reported as not inside, a height of 2 as too small.
    const Case cases[] = {
        {"no rooms", [](RoomContainerList& l) { l.roomContainers.clear(); }, "no rooms"},
        {"not published", [](RoomContainerList& l) { l.roomContainers[1].completly = false; }, "not marked"},
        {"more rooms than cells",
         [](RoomContainerList& l) { l.roomContainers.resize(65, l.roomContainers[0]); }, "at most 64"},
        {"room outside the grid",
         [](RoomContainerList& l) {
             l.roomContainers[0].position = {118, 30};
         },
         "not inside"},
        {"negative position",
         [](RoomContainerList& l) {
             l.roomContainers[0].position = {-1, 30};
         },
         "not inside"},
        {"zero width", [](RoomContainerList& l) { l.roomContainers[0].width = 0; }, "not inside"},
        {"room too small", [](RoomContainerList& l) { l.roomContainers[0].height = 2; }, "too small"},
        {"unknown configuration", [](RoomContainerList& l) { l.roomContainers[0].indexConfig = 8; },
         "configuration 8"},
        {"corridor outside the grid", [](RoomContainerList& l) { l.roomContainers[0].halls[0].bottom = 200; },
         "corridor 0"},
        {"corridor without area", [](RoomContainerList& l) { l.roomContainers[0].halls[1].right = 0; },
         "corridor 1"},
        {"too many corridors",
         [](RoomContainerList& l) { l.roomContainers[1].halls.resize(5, l.roomContainers[1].halls[0]); },
         "at most 4"},
        {"unknown catalogue entry",
         [](RoomContainerList& l) { l.roomContainers[0].roomObjects[0].index = 4; }, "entry 4"},
        {"unknown variant", [](RoomContainerList& l) { l.roomContainers[0].roomObjects[0].verius = 2; },
         "variant 2"},
        {"object far outside the floor",
         [](RoomContainerList& l) {
             l.roomContainers[0].roomObjects[0].position = {100000, 0, 5};
         },
         "outside the floor"},
    };
    // The untouched sample must pass first; otherwise a refusal below could come from the sample
    // and not from the damage.
    ASSERT_TRUE(ValidateRoomContainerList(SampleList(), SampleLimits()).ok());
    for (const Case& c : cases) {
        // Each case starts from a fresh list, so damage does not add up.
        RoomContainerList list = SampleList();
        c.spoil(list);
        const Result<void> result = ValidateRoomContainerList(list, SampleLimits());
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_NE(result.error().find(c.message), std::string::npos) << c.name << ": " << result.error();
    }
}

TEST(ShelterRecords, UndecodableBytesAreRefusedWithAMessage) {
    const std::vector<uint8_t> valid = ToByteArray(SampleList());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> truncated(valid.begin(), valid.begin() + long(valid.size() / 2));
    // Besides broken bytes, this covers well-formed data of the wrong kind: a different record
    // name, and plain CBOR without the record form. The last case is a proper record whose width
    // of 300 must already be refused while decoding, where no limits are given.
    const Case cases[] = {
        {"empty", {}},
        {"garbage", {0xff, 0x00, 0x13, 0x37}},
        {"cut short", truncated},
        {"another record", hd::detail::WriteRecordBytes("SettingsRecord", Json{{"index", 3}})},
        {"the list's JSON without the record form", Json::to_cbor(ToJson(SampleList()))},
        {"a width out of range",
         hd::detail::WriteRecordBytes(
             "RoomContainerList",
             Json::parse(R"({"roomContainers":[{"width":300,"height":5,"position":{"x":0,"y":0,"direction":-1},)"
                         R"("indexConfig":0,"completly":true,"halls":[],"roomObjects":[]}]})"))},
    };
    for (const Case& c : cases) {
        // Each refusal must come back as a result whose message mentions the room list, whichever
        // stage of decoding failed.
        const auto result = RoomContainerListFromBytes(c.bytes);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_NE(result.error().find("room list"), std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace hd::shelter
