#include "combat/combat_content_check.h"
#include "items/world_item.h"
#include "support/content_copy.h"
#include "weapon_fixture.h"

namespace hd::testing {
namespace {

namespace fs = std::filesystem;

using test::Joined;
using test::Replace;

/// The shipped content broken by `breakIt` while it lives.
class BrokenContent : public test::ContentCopy {
public:
    explicit BrokenContent(const std::function<void(const fs::path&)>& breakIt)
        : ContentCopy("hd-combat-content", breakIt) {}
};

TEST(CombatContent, ShippedContentHasNoErrors) {
    auto errors = CheckCombatContent();
    EXPECT_TRUE(errors.empty()) << Joined(errors);
}

TEST(CombatContent, BrokenTemplatesAreReportedByName) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> breakIt;
        const char* message;
    } cases[] = {
        {"a blade made a firearm",
         [](const fs::path& c) { Replace(c / "Items" / "Knife.json", "\"MeleeWeapon\"", "\"RangedWeapons\""); },
         "Items/Knife: Item.Knife is a melee weapon"},
        {"a firearm without muzzle",
         [](const fs::path& c) { Replace(c / "Items" / "Revolver.json", ",\n   \"pointShot\": \"pointShot\"", ""); },
         "Items/Revolver: a firearm needs its muzzle"},
        {"a missing model", [](const fs::path& c) { fs::remove(c / "Items" / "Axe.json"); }, "Items/Axe"},
        {"a bullet that can tunnel",
         [](const fs::path& c) { Replace(c / "Bullets" / "Bullet.json", "\"continuousCollision\": true", "\"continuousCollision\": false"); },
         "Bullets/Bullet: a bullet flies on a continuous body"},
        {"a bag without container",
         [](const fs::path& c) { std::ofstream(c / "Loot" / "Loot_Bag_2.json") << R"({"children": [{"name": "Model"}]})"; },
         "Loot/Loot_Bag_2: a loot bag needs"},
        {"a firearm that would swing",
         [](const fs::path& c) { Replace(c / "Catalogue" / "Items.json", R"("type": {"min": 10, "max": 11})", R"("type": {"min": 0, "max": 11})"); },
         "Items/Pistol: Item.Pistol draws WeaponType 0-10; a firearm's attack needs 10 or more"},
        {"a blade that could stand bare-handed",
         [](const fs::path& c) { Replace(c / "Catalogue" / "Items.json", R"("type": {"min": 1, "max": 4})", R"("type": {"min": 0, "max": 4})"); },
         "Items/Knife: Item.Knife draws WeaponType 0-3; a blade's attack needs 1-9"},
        {"a shot sound the bank does not have",
         [](const fs::path& c) { Replace(c / "Catalogue" / "Items.json", R"("shotAudio": "Shot.Smg")", R"("shotAudio": "Shot.Laser")"); },
         "Items/Smg: Item.Smg names the shot sound \"Shot.Laser\""},
        {"a dummy no blast can hurt",
         [](const fs::path& c) { Replace(c / "Training" / "Dummy.json", "\"main\": true", "\"main\": false"); },
         "Training/Dummy: 0 main hit boxes"},
        {"a dummy part that cannot be hit",
         [](const fs::path& c) {
             Replace(c / "Training" / "Dummy.json", "\"children\": [", R"("children": [{"name": "Tail", "components": [{"type": "Rigidbody"}]},)");
         },
         "Training/Dummy: part Tail has no collider"},
        {"a vent whose steam hurts no one",
         [](const fs::path& c) { Replace(c / "Training" / "SteamVent.json", "\"type\": \"DamageParticles\"", "\"type\": \"LineRenderer\""); },
         "Training/SteamVent: a vent needs DamageParticles"},
    };
    for (const auto& c : cases) {
        BrokenContent content(c.breakIt);
        const std::string all = Joined(CheckCombatContent());
        EXPECT_NE(all.find(c.message), std::string::npos) << c.what << ": " << all;
    }
}

TEST_F(WeaponTest, AWeaponInHandIsItsTemplateShownAtFullSize) {
    GameObject& hand = engine.CreateObject("Hand");
    manager->point = &hand;
    manager->setChoose(Make("Shotgun", 50));
    auto* gun = manager->ranged();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->transform().parent(), &hand.transform());
    EXPECT_NEAR(gun->transform().lossyScale().x, combat::Weapon::kModelScale, 1e-4f);
    EXPECT_EQ(gun->transform().localPosition(), gun->pos);
    EXPECT_EQ(gun->gameObject().GetComponent<ContainerItem>(), nullptr) << "the weapon in hand is no pick-up";
    ASSERT_TRUE(gun->pointShot);
    // The muzzle sits past the barrel's end, which is about the shotgun's length ahead of its stock.
    const float ahead = glm::dot(gun->MuzzlePosition() - gun->transform().position(), gun->transform().forward());
    EXPECT_GT(ahead, 0.4f);
    EXPECT_LT(ahead, 0.6f);
}

TEST_F(WeaponTest, AWeaponWithoutItsModelLeavesBareHands) {
    BrokenContent content([](const fs::path& c) { fs::remove(c / "Items" / "Axe.json"); });
    manager->setChoose(Make("Axe", 50));
    EXPECT_FALSE(manager->weaponObj);
    EXPECT_EQ(owner->params["WeaponType"], 0);
}

}  // namespace
}  // namespace hd::testing
