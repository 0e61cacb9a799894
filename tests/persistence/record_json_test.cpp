/*
 * Pins down the JSON form of records and how it is read back. The fast compact writer and the
 * direct reader are compared with the slower route through a JSON document tree, over hand-picked
 * texts and random records, so that both routes agree on bytes, values and error messages. Other
 * tests fix field order, float text, range checks and tolerance for missing or extra keys. The
 * last group of concerns is storage under a preference key, where failures must name the key.
 */
#include "sample_records.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <limits>
#include <random>

namespace hd::testing {
namespace {

using JsonCore::JsonController;
using JsonCore::JsonHelper;

TEST(RecordJson, CompactFormKeepsDeclarationOrder) {
    // The position comes out as -1, 2, 0 because the sample's -1.7, 2.9 and 0.5 lose their
    // fractions toward zero. Score and health sit in SafeInt and SafeFloat but appear as ordinary
    // numbers, and the empty inner list stays as [].
    EXPECT_EQ(JsonHelper::ClassToJsonString(SampleSnapshot()),
              R"({"date":"12/23/2026 06:00:00","level":7,"score":1234,"health":55.5,)"
              R"("position":{"x":-1,"y":2,"z":0},)"
              R"("pieces":[{"index":26,"type":1,"count":1.0},{"index":3,"type":2,"count":0.25}],)"
              R"("grid":[[1,2],[],[3]]})");
}

TEST(RecordJson, FloatsAreWrittenInTheirShortestFormAndReadBackExactly) {
    // The shortest text that still reads back to the same float is expected: a third needs
    // 0.33333334, whereas printing it as a double would add digits that carry nothing. A whole
    // value keeps ".0", as in 100.0.
    const std::pair<float, const char*> cases[] = {
        {0.1f, "0.1"}, {1.0f / 3, "0.33333334"}, {100.f, "100.0"}, {-2.5e-7f, "-2.5e-07"}, {3.4028235e38f, "3.4028235e+38"},
    };
    for (auto [value, text] : cases) {
        SCOPED_TRACE(text);
        Piece piece{1, Kind::Defolt, value};
        auto json = JsonHelper::ClassToJsonString(piece);
        // Doubled braces are fmt's way to write a literal brace; the single pair takes the number.
        EXPECT_EQ(json, fmt::format(R"({{"index":1,"type":0,"count":{}}})", text));
        EXPECT_EQ(JsonHelper::JsonStringToClass<Piece>(json)->count, value);
        EXPECT_EQ(FromByteArray<Piece>(ToByteArray(piece))->count, value);
    }
}

TEST(RecordJson, RoundTripsThroughText) {
    auto text = JsonController::ClassToJsonString(SampleSnapshot());
    auto back = JsonController::JsonStringToClass<Snapshot>(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, SampleSnapshot());
}

TEST(RecordJson, ReadingToleratesKeyOrderMissingKeysAndExtraKeys) {
    // Keys that are absent leave the member's own default in place, which is why health is
    // expected to be 100 and not 0. The date "x" passes because the record holds it as a plain
    // string.
    auto back = JsonHelper::JsonStringToClass<Snapshot>(R"({"level": 3, "future": [1], "date": "x"})");
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->level, 3);
    EXPECT_EQ(back->date, "x");
    EXPECT_EQ(back->health, 100.f);
    EXPECT_TRUE(back->pieces.empty());
}

TEST(RecordJson, UnreadableTextSaysWhatIsWrong) {
    // Text from a peer nested far deeper than any record.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // The expected reasons are fragments, so the rest of the message may change. An error names
    // the innermost record, Piece.index and not Snapshot.pieces. The range cases sit beyond int:
    // 2147483648 is one above its maximum, and 18446744073709551615 would turn into -1 if it were
    // simply cast.
    const std::pair<std::string, const char*> cases[] = {
        {deep, "the JSON text is nested deeper than 64 levels"},
        {R"({"grid": )" + deep + "}", "the JSON text is nested deeper than 64 levels"},
        {"", "parse error"},
        {R"({"level": 3)", "parse error"},
        {"[1, 2]", "Snapshot must be a JSON object"},
        {R"({"level": "three"})", "Snapshot.level"},
        {R"({"pieces": [{"index": "x"}]})", "Piece.index"},
        {R"({"position": 5})", "BrimVector must be a JSON object"},
        {R"({"level": 1e300})", "Snapshot.level: 1e+300 does not fit"},
        {R"({"level": -3000000000})", "Snapshot.level: -3000000000 does not fit"},
        {R"({"level": 18446744073709551615})", "does not fit"},
        {R"({"position": {"x": 2147483648}})", "BrimVector.x: 2147483648 does not fit"},
    };
    for (const auto& [text, reason] : cases) {
        // The first texts are 400,000 characters long, so the trace shows just their beginning.
        SCOPED_TRACE(text.substr(0, 40));
        auto back = JsonHelper::JsonStringToClass<Snapshot>(text);
        ASSERT_FALSE(back);
        EXPECT_NE(back.error().find(reason), std::string::npos) << back.error();
    }
}

TEST(RecordJson, TextThatIsNotUtf8IsWrittenWithReplacements) {
    Snapshot s;
    // The byte FF can't occur in UTF-8. Writing puts U+FFFD (EF BF BD) in its place, so the text
    // stays valid JSON but the original byte is lost and this string does not round-trip.
    s.date = "bad \xff byte";
    auto text = JsonHelper::ClassToJsonString(s);
    auto back = JsonHelper::JsonStringToClass<Snapshot>(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->date, "bad \xEF\xBF\xBD byte");
}

TEST(RecordJson, DirectCompactWriterGivesTheDocumentWritersBytes) {
    // The values cluster where a writer may switch between plain and exponent notation (1e-5 and
    // 1e-4, 1e15 and 1e16) and at the ends of the range, down to the smallest subnormal. Negative
    // zero has its own sign to keep, and infinity and NaN have no JSON number form.
    const float floats[] = {0.f, -0.f, 1.f, 0.1f, 1.0f / 3, 100.f, 1e7f, 1.5e16f, 123456789.f, -2.5e-7f,
                            1e-5f, 1e-4f, 1e15f, 1e16f, 3.4028235e38f, 1.4e-45f, 1.17549435e-38f,
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    const char* texts[] = {"", "plain", "quote \" and \\ backslash", "tab\tnew\nline\r\b\f", "\x01\x1f\x7f",
                           "caf\xc3\xa9 \xe2\x82\xac", "bad \xff byte", "cut \xe2\x82", "/slash/"};
    auto same = [](const Snapshot& s) {
        // The tree writer serves as the reference, so no expected text has to be spelled out and a
        // change in one writer alone shows up here.
        EXPECT_EQ(WriteCompactJson(s), WriteJson(Json(s), false));
    };
    Snapshot s = SampleSnapshot();
    for (float f : floats) {
        SCOPED_TRACE(f);
        s.pieces = {{1, Kind::Weapon, f}};
        s.health = f;
        same(s);
    }
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        s.date = text;
        same(s);
    }
    // Random records: any float bit pattern, any whole number, nested lists of every length.
    std::mt19937 random(18);
    // The fixed seed makes a failing round come back on the next run.
    for (int round = 0; round < 300; ++round) {
        Snapshot r;
        r.level = int(random());
        r.score = int(random());
        // Reinterpreting 32 random bits reaches NaN, infinity and subnormals, which converting a
        // random number to float would not produce. That works here because texts are compared;
        // NaN would never compare equal as a value.
        r.health = std::bit_cast<float>(uint32_t(random()));
        r.position = BrimVector(int(random() % 2001) - 1000.f, float(random() % 50), -float(random() % 7));
        for (size_t i = random() % 6; i > 0; --i)
            r.pieces.push_back({int(random()), Kind(random() % 3), std::bit_cast<float>(uint32_t(random()))});
        for (size_t i = random() % 4; i > 0; --i) {
            r.grid.emplace_back();
            for (size_t j = random() % 5; j > 0; --j) r.grid.back().push_back(int(random()));
        }
        same(r);
    }
}

TEST(RecordJson, StoringUnderAKeyIsIndentedForTheControllerAndCompactForTheHelper) {
    PrefStore store{std::filesystem::path()};
    Piece piece{5, Kind::Weapon, 2};
    JsonController::SaveClass("Setting", piece, store);
    JsonHelper::SaveClass("Compact", piece, store);
    EXPECT_EQ(store.GetString("Setting"), "{\n    \"index\": 5,\n    \"type\": 1,\n    \"count\": 2.0\n}");
    EXPECT_EQ(store.GetString("Compact"), R"({"index":5,"type":1,"count":2.0})");

    // The two layouts differ in whitespace alone, so one loader has to read both.
    for (const char* key : {"Setting", "Compact"}) {
        auto back = JsonController::LoadClass<Piece>(key, store);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, piece);
    }
}

TEST(RecordJson, LoadingFromAKeyNamesTheKeyWhenItFails) {
    PrefStore store{std::filesystem::path()};
    // This value exists but isn't JSON. It has to fail differently from an absent key, and both
    // messages need the key because a parse error by itself doesn't say which preference was bad.
    store.SetString("Setting", "{oops");
    auto missing = JsonHelper::LoadClass<Piece>("Absent", store);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("no preference \"Absent\""), std::string::npos) << missing.error();
    auto broken = JsonHelper::LoadClass<Piece>("Setting", store);
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("preference \"Setting\""), std::string::npos) << broken.error();
}

/// What the document tree reader gives for the text: the record, or its error.
template <typename T>
Result<T> TreeRead(std::string_view text) {
    // Syntax and conversion failures both arrive as exceptions; turning them into a Result lets
    // the two readers be compared message for message.
    try {
        return Json::parse(text).template get<T>();
    } catch (const std::exception& e) {
        return Error{e.what()};
    }
}

/// A field of a type that is neither a record nor a list, read by its own `from_json`.
struct Tally {
    std::string name;
    std::map<std::string, int> counts;
    // std::vector<bool> hands out proxy objects instead of bool references, so a reader that fills
    // list elements in place can't treat it like other vectors.
    std::vector<bool> flags;
    HD_RECORD(Tally, name, counts, flags)
};

TEST(RecordJson, DirectReaderGivesTheTreeReadersRecordsAndErrors) {
    // The table doesn't say which texts are valid; both readers merely have to agree. It mixes
    // unknown nested keys to skip, numbers of another kind (2.0 or true for an int), wrong shapes
    // at several depths, and syntax errors including text after the closing brace.
    const char* texts[] = {
        R"({"date":"d","level":7,"score":1234,"health":55.5,"position":{"x":-1,"y":2,"z":0},"pieces":[{"index":26,"type":1,"count":1.0}],"grid":[[1,2],[],[3]]})",
        R"({"grid":[[3],[]],"future":{"a":[1,{"b":null}],"c":"x"},"level":2.0,"pieces":[],"later":[[[]]]})",
        R"({"level":true,"score":-5,"health":7,"position":{"z":3,"w":[1]}})",
        R"({"pieces":[{"count":2},{"index":4,"extra":{"deep":[1,2]}},{}]})",
        R"({"level":null})",
        R"({"level":"three"})",
        R"({"pieces":{}})",
        R"({"pieces":[1]})",
        R"({"pieces":[{"index":"x"}]})",
        R"({"pieces":[{"type":[1]}]})",
        R"({"position":[1,2]})",
        R"({"position":5})",
        R"({"grid":[[1,"a"]]})",
        R"({"grid":[{}]})",
        R"({"score":"x"})",
        R"({"date":4})",
        R"({"level":1e300})",
        R"({"position":{"x":2147483648}})",
        "[1,2]", "7", R"("text")", "null", "{}", "", "{", R"({"level":3,})", R"({"level":3} 4)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto tree = TreeRead<Snapshot>(text);
        const auto direct = JsonHelper::JsonStringToClass<Snapshot>(text);
        // If they disagree, the message printed is that of the reader that failed.
        ASSERT_EQ(bool(direct), bool(tree)) << (tree ? direct.error() : tree.error());
        if (tree) EXPECT_EQ(*direct, *tree);
        else EXPECT_EQ(direct.error(), tree.error());
    }
    // Random records, through their own text.
    std::mt19937 random(7);
    for (int round = 0; round < 100; ++round) {
        Snapshot r;
        r.level = int(random());
        // Eighths here and quarters below are ordinary finite numbers, so the records can be
        // compared with ==; arbitrary bit patterns would bring in NaN, which doesn't equal itself.
        r.health = float(random() % 1000) / 8;
        for (size_t i = random() % 5; i > 0; --i) r.pieces.push_back({int(random()), Kind(random() % 3), float(random() % 64) / 4});
        // Adds an inner list of 0 to 3 copies of one random number.
        for (size_t i = random() % 4; i > 0; --i) r.grid.emplace_back(random() % 4, int(random()));
        const std::string text = WriteCompactJson(r);
        const auto direct = JsonHelper::JsonStringToClass<Snapshot>(text);
        ASSERT_TRUE(direct) << direct.error();
        EXPECT_EQ(*direct, r);
    }
    // Fields of other types keep their own reading, errors included.
    for (const char* text : {R"({"name":"n","counts":{"a":1,"b":2},"flags":[true,false]})", R"({"counts":{"a":"x"}})",
                             R"({"counts":[1]})", R"({"flags":{}})"}) {
        SCOPED_TRACE(text);
        const auto tree = TreeRead<Tally>(text);
        const auto direct = JsonHelper::JsonStringToClass<Tally>(text);
        ASSERT_EQ(bool(direct), bool(tree)) << (tree ? direct.error() : tree.error());
        if (tree) {
            EXPECT_EQ(direct->counts, tree->counts);
            EXPECT_EQ(direct->flags, tree->flags);
        } else {
            EXPECT_EQ(direct.error(), tree.error());
        }
    }
}

TEST(RecordJson, WholeNumbersInAListThatTheirTypeCannotCarryAreRefused) {
    // nlohmann's own conversion to int doesn't check the range, so list elements need the check as
    // well as single fields. The error names the list's field, without the position of the
    // element.
    for (const char* text : {R"({"grid":[[1,1e300]]})", R"({"grid":[[3000000000]]})", R"({"grid":[[-1e20]]})"}) {
        SCOPED_TRACE(text);
        const auto back = JsonHelper::JsonStringToClass<Snapshot>(text);
        ASSERT_FALSE(back);
        EXPECT_NE(back.error().find("Snapshot.grid: "), std::string::npos) << back.error();
        EXPECT_NE(back.error().find("does not fit the field"), std::string::npos) << back.error();
    }
}

}  // namespace
}  // namespace hd::testing
