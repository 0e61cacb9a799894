/*
 * Covers the typed side of the resource system: RegisterLoader ties a function to a type, Load
 * calls it for a path and keeps the object, and ClearCache forgets what was kept. The loaders here
 * are small lambdas that build objects in memory, so no files are needed. Loaders and cache
 * outlive a single test, which is why the fixture resets both.
 */
#include "platform/resources/resources.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace hd {
namespace {

// Keeps the string its loader stored, so a test can tell which path or which loader an object came
// from.
struct Picture {
    std::string path;
};
// None of these tests registers a loader for this type, and the first one depends on that.
struct Clip {
    std::string path;
};

class ResourceLoaders : public ::testing::Test {
protected:
    void TearDown() override {
        // Leave a loader that fails loudly rather than one that captures this test's state.
        resources::RegisterLoader<Picture>(
            [](std::string_view) -> Result<std::shared_ptr<Picture>> { return Error{"no pictures"}; });
        // Several tests load "Ui/Icon", so an object kept from one must not answer the next.
        resources::ClearCache();
    }
};

TEST_F(ResourceLoaders, KindWithoutLoaderIsAnErrorNamingPathAndKind) {
    EXPECT_FALSE(resources::HasLoader<Clip>());
    auto clip = resources::Load<Clip>("Sounds/Hit");
    ASSERT_FALSE(clip);
    EXPECT_NE(clip.error().find("\"Sounds/Hit\""), std::string::npos) << clip.error();
    EXPECT_NE(clip.error().find("Clip"), std::string::npos) << clip.error();
}

TEST_F(ResourceLoaders, MakesEachPathOnceAndSharesIt) {
    // The loader captures this counter by reference, so it must not be called after the test ends;
    // TearDown replaces it.
    int made = 0;
    resources::RegisterLoader<Picture>([&](std::string_view path) -> Result<std::shared_ptr<Picture>> {
        ++made;
        return std::make_shared<Picture>(Picture{std::string(path)});
    });
    ASSERT_TRUE(resources::HasLoader<Picture>());

    auto a = resources::Load<Picture>("Ui/Icon");
    auto b = resources::Load<Picture>("Ui/Icon");
    auto c = resources::Load<Picture>("Ui/Other");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->get(), b->get());
    EXPECT_EQ((*c)->path, "Ui/Other");
    // Three loads over two distinct paths give two calls.
    EXPECT_EQ(made, 2);

    resources::ClearCache();
    auto again = resources::Load<Picture>("Ui/Icon");
    ASSERT_TRUE(again);
    // `a` still owns the old object, so its address cannot be reused and the inequality really
    // proves a new one was made.
    EXPECT_NE(again->get(), a->get());
    EXPECT_EQ((*a)->path, "Ui/Icon");  // still held by its owner
}

TEST_F(ResourceLoaders, FailuresPassThroughAndAreRetried) {
    bool available = false;
    resources::RegisterLoader<Picture>([&](std::string_view path) -> Result<std::shared_ptr<Picture>> {
        if (!available) return Error{fmt::format("Picture \"{}\" is not ready", path)};
        return std::make_shared<Picture>(Picture{std::string(path)});
    });
    auto first = resources::Load<Picture>("Ui/Icon");
    ASSERT_FALSE(first);
    // Full equality shows that the loader's message is passed on with nothing added.
    EXPECT_EQ(first.error(), "Picture \"Ui/Icon\" is not ready");

    available = true;
    // Succeeds only if the earlier failure was not cached and the loader is asked again.
    EXPECT_TRUE(resources::Load<Picture>("Ui/Icon"));
}

TEST_F(ResourceLoaders, NullObjectIsAnError) {
    // The loader reports success but hands over a null pointer. Load has to turn that into an
    // error, so that callers may dereference a successful result without a second check.
    resources::RegisterLoader<Picture>(
        [](std::string_view) -> Result<std::shared_ptr<Picture>> { return std::shared_ptr<Picture>{}; });
    auto picture = resources::Load<Picture>("Ui/Icon");
    ASSERT_FALSE(picture);
    EXPECT_NE(picture.error().find("\"Ui/Icon\""), std::string::npos) << picture.error();
}

TEST_F(ResourceLoaders, ReplacingALoaderDropsWhatTheOldOneMade) {
    resources::RegisterLoader<Picture>([](std::string_view) -> Result<std::shared_ptr<Picture>> {
        return std::make_shared<Picture>(Picture{"old"});
    });
    // This load also fills the cache. Were the entry to survive the next registration, the same
    // path would still give "old".
    ASSERT_EQ((*resources::Load<Picture>("Ui/Icon"))->path, "old");
    resources::RegisterLoader<Picture>([](std::string_view) -> Result<std::shared_ptr<Picture>> {
        return std::make_shared<Picture>(Picture{"new"});
    });
    EXPECT_EQ((*resources::Load<Picture>("Ui/Icon"))->path, "new");
}

}  // namespace
}  // namespace hd
