/*
 * Runs the content check on the shipped files, which must give no errors, and on temporary copies
 * damaged on purpose. CheckBrokenCopy makes the copy, lets a callback edit its files and returns
 * the resulting list of errors. The tests join that list into one text and search it for fragments
 * naming the file, the entry or the field. The damage covers the catalogue, loot tables and the
 * localisation table.
 */
#include "items/content_check.h"
#include "support/content_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace hd {
namespace {

namespace fs = std::filesystem;

using test::Joined;
using test::Replace;

/// The check's errors on a copy of the shipped content broken by `breakIt`.
std::vector<std::string> CheckBrokenCopy(const std::string& name, const std::function<void(const fs::path&)>& breakIt) {
    // CheckItemContent takes no path, so the copy must stay alive until the check has returned;
    // hence a named local and not a temporary.
    test::ContentCopy copy(name, breakIt);
    return CheckItemContent();
}

// The table is well formed and names a real item, so its only fault is that no entry can ever be
// drawn.
void AddZeroWeightTable(const fs::path& copy) {
    std::ofstream(copy / "Loot" / "Empty.json") << R"({"items": [{"item": "Item.Axe", "probability": 0}]})";
}

TEST(ContentCheck, ShippedContentHasNoErrors) {
    auto errors = CheckItemContent();
    EXPECT_TRUE(errors.empty()) << Joined(errors);
}

// Two files are damaged at once, which shows that the extra bad loot table does not keep the
// catalogue error from being reported.
TEST(ContentCheck, BrokenCopyIsReportedByFileAndEntry) {
    auto errors = CheckBrokenCopy("hd-content", [](const fs::path& copy) {
        AddZeroWeightTable(copy);
        std::ifstream in(copy / "Catalogue" / "Items.json");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // The pattern is 8 characters long and its closing comma stops it from matching an ID such
        // as 50. If the shipped formatting changes and the text is not found, replace throws
        // out_of_range instead of leaving the copy intact.
        text.replace(text.find("\"ID\": 5,"), 8, "\"ID\": 9,");
        // The temporary stream closes at the end of this statement, so the new text is on disk
        // before the check reads it.
        std::ofstream(copy / "Catalogue" / "Items.json") << text;
    });
    const std::string all = Joined(errors);
    EXPECT_NE(all.find("ID is 9 but the kind stands at position 5"), std::string::npos) << all;
}

// The rows are pasted in unescaped, so a case can put any text inside the list, including the
// 100000 nested brackets that must be refused by depth.
void WriteLoot(const fs::path& copy, const std::string& rows) {
    std::ofstream(copy / "Loot" / "Bad.json") << R"({"items": [)" << rows << "]}";
}

// A case passes only if every one of its fragments appears somewhere in the joined errors. Extra
// errors are allowed, since one kind of damage may be reported in more than one place.
TEST(ContentCheck, HostileValuesAreErrorsNamingFileEntryAndField) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> breakIt;
        std::vector<const char*> messages;
    } cases[] = {
        {"number past double",
         [](const fs::path& c) { Replace(c / "Catalogue" / "Items.json", "\"Price\": 4,", "\"Price\": 1e400,"); },
         {"Catalogue/Items.json", "1e400"}},
        {"deep nesting",
         [](const fs::path& c) { WriteLoot(c, std::string(100000, '[') + std::string(100000, ']')); },
         {"Loot/Bad.json", "nested deeper than 64"}},
        {"weights past int",
         [](const fs::path& c) {
             // Each weight fits an int by itself; only their sum does not. The error therefore
             // belongs to entry 1, where the running total first goes past the limit.
             WriteLoot(c, R"({"item": "Item.Axe", "probability": 2147483647}, {"item": "Item.Cloth", "probability": 2147483647})");
         },
         {"Loot/Bad: entry 1", "add up past 2147483647"}},
        {"negative weight",
         [](const fs::path& c) { WriteLoot(c, R"({"item": "Item.Axe", "probability": -1})"); },
         {"Loot/Bad: entry 0", "\"probability\" must be at least 0"}},
        {"weight past int",
         [](const fs::path& c) { WriteLoot(c, R"({"item": "Item.Axe", "probability": 1e10})"); },
         {"Loot/Bad: entry 0", "\"probability\" must be a whole number"}},
        {"count with a fraction",
         [](const fs::path& c) { WriteLoot(c, R"({"item": "Item.Axe", "count": 2.5})"); },
         {"Loot/Bad: entry 0", "\"count\" must be a whole number"}},
        {"localisation rows",
         [](const fs::path& c) {
             // The leading newline keeps the first row off the end of the file's last line. The
             // rows in turn have 2 of 8 columns, an empty key, and a full 8 columns with a key
             // that already exists.
             std::ofstream(c / "Localization.csv", std::ios::app) << "\nShort.Row,only English\n,no key\nItem.Axe,a,b,c,d,e,f,g\n";
         },
         {"Short.Row\") has 2 of 8 columns", "has no key", "repeats the key \"Item.Axe\""}},
    };
    for (const auto& c : cases) {
        auto errors = CheckBrokenCopy("hd-content-hostile", c.breakIt);
        const std::string all = Joined(errors);
        EXPECT_FALSE(errors.empty()) << c.what;
        for (const char* message : c.messages) EXPECT_NE(all.find(message), std::string::npos) << c.what << ": " << all;
    }
}

TEST(ContentCheck, ZeroWeightTableIsReported) {
    auto errors = CheckBrokenCopy("hd-content-zero", AddZeroWeightTable);
    // Exactly one error is expected, so the empty table must not cause follow-up errors elsewhere.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Loot/Empty"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace hd
