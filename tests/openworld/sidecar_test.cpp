// The binary records the map tool writes beside each map: the same map as the JSON, refused
// (and the JSON read) whenever they are not the JSON's or are damaged.
#include "openworld/map_file.h"
#include "openworld/map_sidecar.h"
#include "platform/core/log.h"
#include "platform/crypto/crypto.h"
#include "platform/resources/resources.h"
#include "tiny_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace hd {
namespace {

using crypto::AsBytes;

// The order is kept, since a chunk's type is the index into this list.
std::vector<KindCounts> Kinds(const nlohmann::json& content) {
    std::vector<KindCounts> kinds;
    for (const auto& k : content["chunkObjects"])
        kinds.push_back({int(k["enviromentObjects"].size()), int(k["monumentObjects"].size())});
    return kinds;
}

// The tool runs once for the whole suite, and its folder is shared. Each test reads both files
// anew, and TearDown puts the sidecar back, so tests may damage or delete it in any order.
class Sidecar : public ::testing::Test {
protected:
    static void SetUpTestSuite() { world_ = new test::TinyWorld(test::MakeTinyWorld("sidecar", 64, 40, 16)); }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(world_->folder);
        delete world_;
    }
    void SetUp() override {
        json = test::ReadText(world_->folder / "Maps/Tiny.json");
        sidecar = test::ReadText(SidecarFile());
        // A tool run that failed shows up here, because a missing file reads as empty text.
        ASSERT_FALSE(json.empty());
        ASSERT_FALSE(sidecar.empty());
        auto decoded = DecodeMap(json, "Maps/Tiny.json");
        ASSERT_TRUE(decoded) << decoded.error();
        fromJson = std::move(*decoded);
    }
    void TearDown() override {
        std::ofstream(SidecarFile(), std::ios::binary) << sidecar;
        // The resource roots are process-wide, so they are set back for whatever test runs next.
        resources::SetRoots({HD_CONTENT_DIR, HD_GENERATED_DIR});
    }
    static std::filesystem::path SidecarFile() { return world_->folder / "Maps/Tiny.records.bin"; }

    static test::TinyWorld* world_;
    std::string json, sidecar;
    MapSerializable fromJson;
};

test::TinyWorld* Sidecar::world_ = nullptr;

TEST_F(Sidecar, HoldsTheJsonsRecordsAndItsSizeAndHash) {
    auto stamp = ReadSidecarStamp(AsBytes(sidecar), "Tiny");
    ASSERT_TRUE(stamp) << stamp.error();
    EXPECT_EQ(stamp->jsonSize, json.size());
    // The hash is part of the stamp, while ReadMapSidecar below is given only the JSON's size to
    // compare.
    EXPECT_EQ(stamp->jsonSha256, crypto::Sha256(AsBytes(json)));
    auto map = ReadMapSidecar(AsBytes(sidecar), json.size(), "Tiny");
    ASSERT_TRUE(map) << map.error();
    EXPECT_TRUE(*map == fromJson) << "the sidecar's records differ from the JSON's";
}

TEST_F(Sidecar, AnotherJsonOrADamagedCopyIsRefusedNamingTheFile) {
    // Offsets in the header: magic 0, format 8, JSON size 12, JSON hash 20, records size 52,
    // records hash 60, records from 92 (the first field is the player's position).
    constexpr size_t kFormat = 8, kRecordsHash = 60, kRecords = 92;
    struct Case {
        const char* name;
        std::function<void(std::string&)> edit;
        uint64_t jsonSize;  // 0: the JSON's own
        const char* reason;
    };
    // Writes a new 32-byte hash over bytes 60 to 91, so that an edit gets past the damage check
    // and reaches the reading of the records. The text must be at least 92 bytes long, or substr
    // throws.
    const auto rehash = [](std::string& s) {
        const auto hash = crypto::Sha256(AsBytes(std::string_view(s).substr(kRecords)));
        std::memcpy(s.data() + kRecordsHash, hash.data(), hash.size());
    };
    const Case cases[] = {
        {"made from a JSON of another size", {}, 1, "made from a JSON of"},
        {"a record byte changed", [](std::string& s) { s[kRecords + 40] ^= 1; }, 0, "damaged"},
        {"cut short", [](std::string& s) { s.pop_back(); }, 0, "damaged"},
        {"not a sidecar", [&](std::string& s) { s = json; }, 0, "not a map sidecar"},
        {"shorter than a header", [](std::string& s) { s.resize(20); }, 0, "not a map sidecar"},
        {"another format", [](std::string& s) { s[kFormat] = 9; }, 0, "has format 9"},
        // A hash-true copy that claims four billion sites must not make the reader allocate them.
        {"a count beyond the file",
         [&](std::string& s) {
             // The player's position takes 12 bytes, so the site count sits at 104 to 107; filled
             // with 0xff it reads 4294967295.
             std::memset(s.data() + kRecords + 12, 0xff, 4);
             rehash(s);
         },
         0, "voronoi.sites is cut short"},
        {"bytes after the records",
         [&](std::string& s) {
             s += '\0';
             // The stored size has to grow with the extra byte, and the hash with it. Then only
             // the check that reading stops exactly at the end of the records can refuse the file.
             const uint64_t size = s.size() - kRecords;
             std::memcpy(s.data() + 52, &size, sizeof size);
             rehash(s);
         },
         0, "the end of the records"},
    };
    for (const Case& c : cases) {
        // Each case edits its own copy, so damage does not add up from row to row.
        std::string bytes = sidecar;
        if (c.edit) c.edit(bytes);
        // A non-zero value is added to the real size, so 1 means a JSON one byte longer than the
        // one the sidecar was made from.
        auto map = ReadMapSidecar(AsBytes(bytes), c.jsonSize ? json.size() + c.jsonSize : json.size(), "Maps/Tiny.records.bin");
        ASSERT_FALSE(map) << c.name;
        EXPECT_NE(map.error().find("Maps/Tiny.records.bin"), std::string::npos) << c.name << ": " << map.error();
        EXPECT_NE(map.error().find(c.reason), std::string::npos) << c.name << ": " << map.error();
    }
}

TEST_F(Sidecar, TheLoaderReadsTheJsonWhenTheCopyIsDamagedOrMissingAndSaysSo) {
    resources::SetRoots({world_->folder});
    std::vector<std::string> lines;
    // Lines of every level are collected, so an empty list means that nothing at all was logged
    // through the sinks.
    const int sink = log::AddSink([&](log::Level, std::string_view line) { lines.emplace_back(line); });
    // Clears the log first and returns a copy, so each result holds the lines of one load only.
    const auto load = [&] {
        lines.clear();
        auto map = LoadMapFile("Tiny", 64, Kinds(world_->content));
        EXPECT_TRUE(map) << map.error();
        if (map) {
            EXPECT_TRUE(map->grid == fromJson.grid && map->chunks == fromJson.chunks) << "not the JSON's map";
        }
        return lines;
    };
    EXPECT_TRUE(load().empty()) << "a sound copy is read without a word";

    std::string damaged = sidecar;
    // Flipping one bit keeps the length the same, so the size checks still pass and it takes the
    // records' hash to notice.
    damaged.back() ^= 1;
    std::ofstream(SidecarFile(), std::ios::binary) << damaged;
    const auto said = load();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("damaged"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("the JSON is read instead"), std::string::npos) << said[0];

    std::filesystem::remove(SidecarFile());
    // A missing copy is normal and stays silent, unlike a damaged one, which costs one line.
    EXPECT_TRUE(load().empty()) << "no copy: the JSON is the map";
    log::RemoveSink(sink);
}

}  // namespace
}  // namespace hd
