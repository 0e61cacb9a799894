/*
 * Exercises lookup and loading of content by path against real files in temporary folders. The
 * ContentDir fixture sets two roots before each test, content ahead of generated, and each test
 * writes its files first and then queries them. Locate turns a path without extension into a file,
 * the Load functions read text, bytes, JSON or CSV, and List names what lies under a folder. The
 * last test does without the fixture because it checks the default roots.
 */
#include "platform/resources/resources.h"

#include "content_dir.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

using Resources = test::ContentDir;

TEST_F(Resources, LocatesByPathWithoutExtension) {
    Write(content, "Items/Axe.json", "{}");
    // The same path exists under both roots, which makes the order of the roots visible in the
    // result.
    Write(content, "Items/Both.json", "{}");
    Write(generated, "Items/Both.json", "{}");
    Write(generated, "Maps/World1.json", "{}");
    Write(content, "Localization.csv", "");
    // Written before the .json file, yet .json must win because it sorts first, so the order of
    // creation plays no part.
    Write(content, "Sounds/Hit.wav", "");
    Write(content, "Sounds/Hit.json", "");
    Write(content, "Raw/Data", "");
    Write(content, "Raw/Data.bin", "");
    std::filesystem::create_directories(content / "Folder/Axe");

    struct Case {
        const char* path;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"Items/Axe", content / "Items/Axe.json"},
        {"Items/Axe.json", content / "Items/Axe.json"},   // extension given
        {"Items/Both", content / "Items/Both.json"},      // content before generated
        {"Maps/World1", generated / "Maps/World1.json"},  // generated content
        {"Localization", content / "Localization.csv"},
        {"Sounds/Hit", content / "Sounds/Hit.json"},  // several extensions: first by name
        {"Raw/Data", content / "Raw/Data"},           // exact name before other extensions
    };
    for (const Case& c : cases) {
        auto found = resources::Locate(c.path);
        ASSERT_TRUE(found) << c.path << ": " << found.error();
        EXPECT_EQ(*found, c.expected) << c.path;
    }
}

TEST_F(Resources, RefusesMissingAndUnsafePaths) {
    Write(content, "Items/Axe.json", "{}");
    // Both roots lie in this parent folder, so simply joining "../secret" to a root would reach
    // the file.
    Write(content.parent_path(), "secret.json", "{}");  // beside the root, must stay out of reach

    struct Case {
        // A std::string because one case contains a null byte. Its explicit length of 11 covers
        // "Items/Axe", the null and the x; without it the text would end early and become a valid
        // path.
        std::string path;
        const char* message;
    };
    // The form of the path is judged, not where it leads: "Items//Axe" and "./Items/Axe" would
    // reach an existing file and are still refused. Only well-formed paths get as far as "not
    // found".
    const Case cases[] = {
        {"Items/Sword", "\"Items/Sword\" not found"},
        {"Folder/Axe", "\"Folder/Axe\" not found"},  // a folder is not a resource
        {"../secret", "\"../secret\" is not a plain relative path"},
        {"Items/../../secret", "is not a plain relative path"},
        {(content.parent_path() / "secret").string(), "is not a plain relative path"},
        {"Items//Axe", "is not a plain relative path"},
        {"./Items/Axe", "is not a plain relative path"},
        {"Items\\Axe", "is not a plain relative path"},
        {std::string("Items/Axe\0x", 11), "is not a plain relative path"},
        {"", "is not a plain relative path"},
    };
    for (const Case& c : cases) {
        auto found = resources::Locate(c.path);
        ASSERT_FALSE(found) << c.path;
        EXPECT_NE(found.error().find(c.message), std::string::npos) << found.error();
        // Loading must refuse the same paths as locating, so it offers no way around the check.
        EXPECT_FALSE(resources::LoadText(c.path)) << c.path;
    }
}

TEST_F(Resources, LoadsTextAndBytesUnchanged) {
    // The explicit length is needed because the first byte is null and would otherwise end the
    // string at once. The carriage return and newline would reveal any text-mode conversion.
    const std::string binary("\x00\xff\r\n\x7f end", 8);
    Write(content, "Blob.bin", binary);
    Write(content, "Notes.txt", "line one\r\nline two\n");

    auto bytes = resources::LoadBytes("Blob");
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), binary);

    auto text = resources::LoadText("Notes");
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, "line one\r\nline two\n");
}

TEST_F(Resources, JsonKeepsKeyOrderAndPrefersJsonFile) {
    // The keys are out of alphabetical order at both levels; a sorting container would return
    // alpha, mid, zeta.
    Write(content, "Items/Axe.json", R"({"zeta": 1, "alpha": 2, "mid": {"b": 1, "a": 2}})");
    Write(content, "Items/Axe.csv", "not,json");  // sorts first, but JSON loading wants .json

    auto json = resources::LoadJson("Items/Axe");
    ASSERT_TRUE(json) << json.error();
    EXPECT_EQ(json->dump(), R"({"zeta":1,"alpha":2,"mid":{"b":1,"a":2}})");
}

TEST_F(Resources, JsonErrorsNameFileLineAndColumn) {
    struct Case {
        const char* text;
        const char* where;
    };
    // Positions count from 1, and empty text is reported at 1:1. The first two cases fix only the
    // line, while the last also fixes the column, at the comma where a value was expected.
    const Case cases[] = {
        {"{\n  \"a\": 1,\n  \"b\": tru\n}", ":3:"},
        {"{\"a\": 1", ":1:"},
        {"", ":1:1:"},
        {"[1,\n2,\n,3]", ":3:1:"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file, so a result remembered from the previous case would
        // show up as a wrong position.
        Write(content, "Bad.json", c.text);
        auto json = resources::LoadJson("Bad");
        ASSERT_FALSE(json) << c.text;
        EXPECT_NE(json.error().find((content / "Bad.json").string() + c.where), std::string::npos)
            << json.error();
        EXPECT_NE(json.error().find("invalid JSON"), std::string::npos) << json.error();
    }
}

TEST_F(Resources, CsvErrorsNameTheFile) {
    Write(content, "Localization.csv", "key,English\nhello,\"Hello\n");
    auto rows = resources::LoadCsv("Localization");
    ASSERT_FALSE(rows);
    EXPECT_NE(rows.error().find((content / "Localization.csv").string() + ":2:"), std::string::npos)
        << rows.error();
}

TEST_F(Resources, ListsEveryResourceUnderAFolderOnce) {
    Write(content, "Items/Axe.json", "{}");
    Write(content, "Items/Weapons/Pistol.json", "{}");
    // Names that start with a dot are left out, whether they are files like this one or folders
    // like the next.
    Write(content, "Items/.gitkeep", "");
    Write(content, "Items/.cache/Junk.json", "");
    // Present in both roots but expected once, since the two files share one resource path.
    Write(generated, "Items/Axe.json", "{}");
    Write(generated, "Items/Generated.json", "{}");
    // Its folder name begins with "Items", so comparing bare string prefixes would list it by
    // mistake.
    Write(content, "Itemsx/Other.json", "{}");
    Write(content, "Enemy/Zombie.json", "{}");

    struct Case {
        const char* folder;
        std::vector<std::string> expected;
    };
    // Results are sorted, merged across the roots and given without extension, and a trailing
    // slash changes nothing. An empty folder name lists everything. A missing folder, or one
    // reached through "..", gives an empty list and not an error.
    const Case cases[] = {
        {"Items", {"Items/Axe", "Items/Generated", "Items/Weapons/Pistol"}},
        {"Items/", {"Items/Axe", "Items/Generated", "Items/Weapons/Pistol"}},
        {"Items/Weapons", {"Items/Weapons/Pistol"}},
        {"", {"Enemy/Zombie", "Items/Axe", "Items/Generated", "Items/Weapons/Pistol", "Itemsx/Other"}},
        {"Nothing", {}},
        {"../content", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(resources::List(c.folder), c.expected) << c.folder;
}

TEST(ResourceRoots, DefaultToContentAndGeneratedFolders) {
    // An ASSERT, because the lines below index the list. The roots are global, so this test also
    // relies on earlier ones having put them back.
    ASSERT_EQ(resources::Roots().size(), 2u);
    EXPECT_EQ(resources::Roots()[0], std::filesystem::path(HD_CONTENT_DIR));
    EXPECT_EQ(resources::Roots()[1], std::filesystem::path(HD_GENERATED_DIR));
}

}  // namespace
}  // namespace hd
