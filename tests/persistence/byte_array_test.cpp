/*
 * Checks the byte form records travel in: a pair of type name and fields. Sample records are
 * written and read back, one encoding is pinned byte by byte, and then empty, foreign and damaged
 * input must come back as an error that names its reason.
 */
#include "sample_records.h"

#include <gtest/gtest.h>

namespace hd::testing {
namespace {

TEST(ByteArray, RecordsRoundTrip) {
    auto bytes = ToByteArray(SampleSnapshot());
    auto back = FromByteArray<Snapshot>(bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, SampleSnapshot());
}

// The byte form is shared by every peer and by catalogue files, so it is pinned here.
TEST(ByteArray, FormIsACborPairOfTypeNameAndFields) {
    // CBOR stores a negative n as -1 - n, so 0x21 carries 1 and means -2. Numbers from 24 up need
    // a following byte, which is why 200 takes two.
    const Bytes expected = {
        0x82,                                                        // array of 2
        0x6A, 'B', 'r', 'i', 'm', 'V', 'e', 'c', 't', 'o', 'r',      // text(10)
        0xA3,                                                        // map of 3
        0x61, 'x', 0x01, 0x61, 'y', 0x21, 0x61, 'z', 0x18, 0xC8,     // x: 1, y: -2, z: 200
    };
    EXPECT_EQ(ToByteArray(BrimVector(1, -2, 200)), expected);
}

TEST(ByteArray, NoRecordGivesNoBytes) {
    const Piece* none = nullptr;
    EXPECT_TRUE(ToByteArray(none).empty());
    // A pointer to a record must write the same bytes as the record itself.
    Piece piece{4, Kind::Clothes, 1};
    EXPECT_EQ(ToByteArray(&piece), ToByteArray(piece));

    auto back = FromByteArray<Piece>(Bytes{});
    ASSERT_FALSE(back);
    EXPECT_NE(back.error().find("no bytes for Piece"), std::string::npos) << back.error();
}

TEST(ByteArray, BytesOfAnotherRecordTypeAreRefused) {
    auto back = FromByteArray<Piece>(ToByteArray(SampleSnapshot()));
    ASSERT_FALSE(back);
    EXPECT_NE(back.error().find("bytes hold a Snapshot, not a Piece"), std::string::npos) << back.error();
}

TEST(ByteArray, DamagedBytesFromAPeerAreRefusedWithoutHarm) {
    Bytes good = ToByteArray(SampleSnapshot());
    Bytes cut(good.begin(), good.begin() + long(good.size() / 2));
    // The type name is right here, so reading gets as far as the field and the error can name it.
    Bytes wrongField = Json::to_cbor(Json::array({"Piece", {{"index", "one"}}}));
    // 0xBB announces a map whose length fills the next eight bytes. No entry follows, so the
    // claimed length must not be used to reserve memory.
    Bytes hugeLength = {0x82, 0x65, 'P', 'i', 'e', 'c', 'e', 0xBB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // A reader that calls itself for each level could run out of stack on this.
    Bytes deep(200000, 0x81);  // arrays inside arrays, far deeper than any record
    deep.push_back(0x00);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"cut short", cut, "damaged"},
        {"one stray byte", {0xFF}, "damaged"},
        {"not a pair", {0x83, 0x01, 0x02, 0x03}, "do not hold a record"},
        {"pair without a name", {0x82, 0x01, 0xA0}, "do not hold a record"},
        {"field of the wrong type", wrongField, "Piece.index"},
        {"huge claimed length", hugeLength, "damaged"},
        {"nested far too deep", deep, "nest deeper"},
    };
    for (const auto& [name, bytes, reason] : cases) {
        SCOPED_TRACE(name);
        auto piece = FromByteArray<Piece>(bytes);
        ASSERT_FALSE(piece);
        EXPECT_NE(piece.error().find(reason), std::string::npos) << piece.error();
        EXPECT_FALSE(FromByteArray<Snapshot>(bytes));
    }
}

}  // namespace
}  // namespace hd::testing
