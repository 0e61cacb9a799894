/*
 * Checks the enemy catalogue and the creation of enemies through it. Templates are made in memory
 * with nothing but a name, put into an AssetBundleEnemy and looked up by that name. CreateEnemy
 * reaches the catalogue through the static pointer Core::enemies, which the second test sets and
 * clears by hand.
 */
#include "core/core.h"
#include "enemies/asset_bundle_enemy.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

TemplateRef Named(const std::string& name) {
    auto t = Template::FromJson({{"name", name}}, "memory:" + name, Registry::Default());
    EXPECT_TRUE(t.ok());
    return t.ok() ? *t : nullptr;
}

TEST(EnemyCatalogue, FindsTemplatesByNameAndRefusesTwins) {
    Engine engine;
    GameObject& o = engine.CreateObject("AssetBundleEnemy(Clone)");
    // Kept inactive while the list is filled, so that activation already finds both templates in
    // it.
    o.SetActive(false);
    auto& catalogue = o.AddComponent<AssetBundleEnemy>();
    catalogue.enemies = {Named("Zombie"), Named("Mutant")};
    o.SetActive(true);
    EXPECT_EQ(o.name(), "AssetBundleEnemy") << "the clone suffix is dropped";
    ASSERT_NE(catalogue.GetEntry("Mutant"), nullptr);
    EXPECT_EQ(catalogue.GetEntry("Mutant")->name(), "Mutant");
    {
        log::Capture capture;
        EXPECT_EQ(catalogue.GetEntry("Ghost"), nullptr);
        EXPECT_TRUE(capture.Contains("ERROR! Item with name Ghost no found"));
    }
    catalogue.enemies.push_back(Named("Zombie"));
    // The list now holds Zombie twice. Index must refuse it and name the double in its error.
    auto twin = catalogue.Index();
    ASSERT_FALSE(twin.ok());
    EXPECT_NE(twin.error().find("\"Zombie\""), std::string::npos) << twin.error();
    EXPECT_NE(catalogue.GetEntry("Mutant"), nullptr) << "a refused index keeps the last good one";
}

TEST(EnemyCatalogue, CreatingWithoutACatalogueOrNameMakesNothing) {
    Engine engine;
    Core::enemies = nullptr;
    log::Capture capture;
    EXPECT_EQ(enemies::CreateEnemy(engine, "Zombie", Vec3(0), Quat(1, 0, 0, 0), nullptr), nullptr);
    EXPECT_TRUE(capture.Contains("No enemy catalogue"));
    auto& catalogue = engine.CreateObject("AssetBundleEnemy").AddComponent<AssetBundleEnemy>();
    Core::enemies = &catalogue;
    // This catalogue exists but is empty, so the failure now comes from the lookup and logs
    // another message.
    EXPECT_EQ(enemies::CreateEnemy(engine, "Zombie", Vec3(0), Quat(1, 0, 0, 0), nullptr), nullptr);
    EXPECT_TRUE(capture.Contains("no found"));
    // The catalogue belongs to the local engine, so the static pointer must not outlast this test.
    Core::enemies = nullptr;
}

}  // namespace
}  // namespace hd
