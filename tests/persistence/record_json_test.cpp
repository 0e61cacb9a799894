#include "sample_records.h"

#include <gtest/gtest.h>

namespace hd::testing {
namespace {

using JsonCore::JsonController;
using JsonCore::JsonHelper;

TEST(RecordJson, CompactFormKeepsDeclarationOrder) {
    EXPECT_EQ(JsonHelper::ClassToJsonString(SampleSnapshot()),
              R"({"date":"12/23/2026 06:00:00","level":7,"score":1234,"health":55.5,)"
              R"("position":{"x":-1,"y":2,"z":0},)"
              R"("pieces":[{"index":26,"type":1,"count":1.0},{"index":3,"type":2,"count":0.25}],)"
              R"("grid":[[1,2],[],[3]]})");
}

TEST(RecordJson, RoundTripsThroughText) {
    auto text = JsonController::ClassToJsonString(SampleSnapshot());
    auto back = JsonController::JsonStringToClass<Snapshot>(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, SampleSnapshot());
}

TEST(RecordJson, ReadingToleratesKeyOrderMissingKeysAndExtraKeys) {
    auto back = JsonHelper::JsonStringToClass<Snapshot>(R"({"level": 3, "future": [1], "date": "x"})");
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->level, 3);
    EXPECT_EQ(back->date, "x");
    EXPECT_EQ(back->health, 100.f);
    EXPECT_TRUE(back->pieces.empty());
}

TEST(RecordJson, UnreadableTextSaysWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "parse error"},
        {R"({"level": 3)", "parse error"},
        {"[1, 2]", "Snapshot must be a JSON object"},
        {R"({"level": "three"})", "Snapshot.level"},
        {R"({"pieces": [{"index": "x"}]})", "Piece.index"},
        {R"({"position": 5})", "BrimVector must be a JSON object"},
    };
    for (auto [text, reason] : cases) {
        SCOPED_TRACE(text);
        auto back = JsonHelper::JsonStringToClass<Snapshot>(text);
        ASSERT_FALSE(back);
        EXPECT_NE(back.error().find(reason), std::string::npos) << back.error();
    }
}

TEST(RecordJson, TextThatIsNotUtf8IsWrittenWithReplacements) {
    Snapshot s;
    s.date = "bad \xff byte";
    auto text = JsonHelper::ClassToJsonString(s);
    auto back = JsonHelper::JsonStringToClass<Snapshot>(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->date, "bad \xEF\xBF\xBD byte");
}

TEST(RecordJson, StoringUnderAKeyIsIndentedForTheControllerAndCompactForTheHelper) {
    PrefStore store{std::filesystem::path()};
    Piece piece{5, Kind::Weapon, 2};
    JsonController::SaveClass("Setting", piece, store);
    JsonHelper::SaveClass("Compact", piece, store);
    EXPECT_EQ(store.GetString("Setting"), "{\n    \"index\": 5,\n    \"type\": 1,\n    \"count\": 2.0\n}");
    EXPECT_EQ(store.GetString("Compact"), R"({"index":5,"type":1,"count":2.0})");

    for (const char* key : {"Setting", "Compact"}) {
        auto back = JsonController::LoadClass<Piece>(key, store);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, piece);
    }
}

TEST(RecordJson, LoadingFromAKeyNamesTheKeyWhenItFails) {
    PrefStore store{std::filesystem::path()};
    store.SetString("Setting", "{oops");
    auto missing = JsonHelper::LoadClass<Piece>("Absent", store);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("no preference \"Absent\""), std::string::npos) << missing.error();
    auto broken = JsonHelper::LoadClass<Piece>("Setting", store);
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("preference \"Setting\""), std::string::npos) << broken.error();
}

}  // namespace
}  // namespace hd::testing
