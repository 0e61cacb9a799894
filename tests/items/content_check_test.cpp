#include "items/content_check.h"
#include "platform/resources/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace hd {
namespace {

namespace fs = std::filesystem;

TEST(ContentCheck, ShippedContentHasNoErrors) {
    auto errors = CheckItemContent();
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    EXPECT_TRUE(errors.empty()) << all;
}

TEST(ContentCheck, BrokenCopyIsReportedByFileAndEntry) {
    const auto roots = resources::Roots();
    fs::path copy = fs::temp_directory_path() / ("hd-content-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(roots.front(), copy, fs::copy_options::recursive);
    { std::ofstream(copy / "Loot" / "Empty.json") << R"({"items": [{"item": "Item.Axe", "probability": 0}]})"; }
    {
        std::ifstream in(copy / "Catalogue" / "Items.json");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        text.replace(text.find("\"ID\": 5,"), 8, "\"ID\": 9,");
        std::ofstream(copy / "Catalogue" / "Items.json") << text;
    }
    resources::SetRoots({copy});
    auto errors = CheckItemContent();
    resources::SetRoots(roots);
    fs::remove_all(copy);
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    EXPECT_NE(all.find("ID is 9 but the kind stands at position 5"), std::string::npos) << all;
}

TEST(ContentCheck, ZeroWeightTableIsReported) {
    const auto roots = resources::Roots();
    fs::path copy = fs::temp_directory_path() / ("hd-content-zero-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(roots.front(), copy, fs::copy_options::recursive);
    { std::ofstream(copy / "Loot" / "Empty.json") << R"({"items": [{"item": "Item.Axe", "probability": 0}]})"; }
    resources::SetRoots({copy});
    auto errors = CheckItemContent();
    resources::SetRoots(roots);
    fs::remove_all(copy);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Loot/Empty"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace hd
