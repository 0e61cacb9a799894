#include "items/content_check.h"
#include "platform/resources/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace hd {
namespace {

namespace fs = std::filesystem;

std::string Joined(const std::vector<std::string>& errors) {
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    return all;
}

/// The check's errors on a copy of the shipped content broken by `breakIt`.
std::vector<std::string> CheckBrokenCopy(const std::string& name, const std::function<void(const fs::path&)>& breakIt) {
    const auto roots = resources::Roots();
    fs::path copy = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(roots.front(), copy, fs::copy_options::recursive);
    breakIt(copy);
    resources::SetRoots({copy});
    auto errors = CheckItemContent();
    resources::SetRoots(roots);
    fs::remove_all(copy);
    return errors;
}

void AddZeroWeightTable(const fs::path& copy) {
    std::ofstream(copy / "Loot" / "Empty.json") << R"({"items": [{"item": "Item.Axe", "probability": 0}]})";
}

TEST(ContentCheck, ShippedContentHasNoErrors) {
    auto errors = CheckItemContent();
    EXPECT_TRUE(errors.empty()) << Joined(errors);
}

TEST(ContentCheck, BrokenCopyIsReportedByFileAndEntry) {
    auto errors = CheckBrokenCopy("hd-content", [](const fs::path& copy) {
        AddZeroWeightTable(copy);
        std::ifstream in(copy / "Catalogue" / "Items.json");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        text.replace(text.find("\"ID\": 5,"), 8, "\"ID\": 9,");
        std::ofstream(copy / "Catalogue" / "Items.json") << text;
    });
    const std::string all = Joined(errors);
    EXPECT_NE(all.find("ID is 9 but the kind stands at position 5"), std::string::npos) << all;
}

TEST(ContentCheck, ZeroWeightTableIsReported) {
    auto errors = CheckBrokenCopy("hd-content-zero", AddZeroWeightTable);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Loot/Empty"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace hd
